/*
 * Runs each keyring call on a detached thread and lets the caller wait at most a time limit.
 * CallWithinLimit shares a CallState with that thread through a shared_ptr, so a thread that
 * finishes late still writes into live memory after the caller has gone. Once a call gets no
 * answer, silent_ is set and every later call fails at once with a TimedOut trouble, without
 * starting a thread. Store and Remove pack their bool and trouble into a pair so one thread result
 * carries both.
 */
#include "base/Keyring.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "i18n/OwnTexts.h"

namespace tv {
namespace {

// The result of one call, shared by the waiting caller and the thread that
// makes the call, so either may be gone first.
template <typename Result>
struct CallState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    Result result{};
};

// Runs call on a detached thread; nothing when it did not finish within limit.
template <typename Result>
bool CallWithinLimit(std::function<Result()> call, std::chrono::milliseconds limit, Result& result) {
    // Both the caller and the thread hold this state, and whichever finishes last frees it.
    auto state = std::make_shared<CallState<Result>>();
    try {
        std::thread([state, call = std::move(call)] {
            Result value = call();
            // finished is set under the lock so the waiting predicate cannot miss the notification
            // between its check and its sleep.
            const std::lock_guard lock(state->mutex);
            state->result = std::move(value);
            state->finished = true;
            state->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the keyring is not asked
    }
    std::unique_lock lock(state->mutex);
    // The predicate form also covers a thread that finished before the wait began, as well as
    // spurious wakeups. On a timeout, result is left as it was.
    if (!state->done.wait_for(lock, limit, [&] { return state->finished; })) return false;
    result = std::move(state->result);
    return true;
}

KeyringTrouble NoAnswer(std::chrono::milliseconds limit) {
    return {KeyringFailure::TimedOut, fmt::format("no answer within {} ms", limit.count())};
}

}  // namespace

std::string KeyringTroubleText(const KeyringTrouble& trouble, const std::string& language) {
    switch (trouble.kind) {
        case KeyringFailure::None:
            return {};
        case KeyringFailure::NoSessionBus:
            return OwnText("Keyring.NoSessionBus", language);
        case KeyringFailure::NoSecretService:
            return OwnText("Keyring.NoSecretService", language);
        case KeyringFailure::Denied:
            return OwnText("Keyring.Denied", language);
        case KeyringFailure::TimedOut:
            return fmt::format(fmt::runtime(OwnText("Keyring.TimedOut", language)),
                               (kKeyringTimeLimit.count() + 999) / 1000);
        case KeyringFailure::Other:
            return OwnText("Keyring.Failed", language);
    }
    // Reached only for a value outside the listed enumerators.
    return OwnText("Keyring.Failed", language);
}

TimeLimitedKeyring::TimeLimitedKeyring(std::shared_ptr<Keyring> keyring, std::chrono::milliseconds limit)
    : keyring_(std::move(keyring)), limit_(limit) {}

KeyringTrouble TimeLimitedKeyring::Unavailable() {
    if (silent_) return NoAnswer(limit_);
    KeyringTrouble why;
    // keyring_ is captured by value so the keyring stays alive while a thread left behind still
    // uses it.
    if (!CallWithinLimit<KeyringTrouble>([keyring = keyring_] { return keyring->Unavailable(); }, limit_, why)) {
        silent_ = true;
        return NoAnswer(limit_);
    }
    return why;
}

KeyringAnswer TimeLimitedKeyring::Lookup(const std::string& name) {
    KeyringAnswer answer;
    // name is copied into the lambda because the caller's string may be gone before a late thread
    // reads it.
    if (!silent_ &&
        CallWithinLimit<KeyringAnswer>([keyring = keyring_, name] { return keyring->Lookup(name); }, limit_, answer))
        return answer;
    // This is also reached when no thread could be started, which likewise silences the keyring
    // and reports TimedOut.
    silent_ = true;
    return {KeyringAnswer::Outcome::Failed, {}, NoAnswer(limit_)};
}

bool TimeLimitedKeyring::Store(const std::string& name, const std::string& secret, KeyringTrouble& why) {
    using Outcome = std::pair<bool, KeyringTrouble>;
    Outcome outcome;
    // A keyring that has already gone silent is not asked again, and a failure here marks it
    // silent just as a timeout does.
    if (silent_ || !CallWithinLimit<Outcome>(
                       [keyring = keyring_, name, secret] {
                           KeyringTrouble reason;
                           const bool ok = keyring->Store(name, secret, reason);
                           return Outcome{ok, reason};
                       },
                       limit_, outcome)) {
        silent_ = true;
        why = NoAnswer(limit_);
        return false;
    }
    // When the call finished in time, the keyring's own outcome and reason are passed on
    // unchanged.
    why = outcome.second;
    return outcome.first;
}

bool TimeLimitedKeyring::Remove(const std::string& name, KeyringTrouble& why) {
    using Outcome = std::pair<bool, KeyringTrouble>;
    Outcome outcome;
    if (silent_ || !CallWithinLimit<Outcome>(
                       [keyring = keyring_, name] {
                           KeyringTrouble reason;
                           const bool ok = keyring->Remove(name, reason);
                           return Outcome{ok, reason};
                       },
                       limit_, outcome)) {
        silent_ = true;
        why = NoAnswer(limit_);
        return false;
    }
    why = outcome.second;
    return outcome.first;
}

}  // namespace tv
