#include "base/Keyring.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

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
    auto state = std::make_shared<CallState<Result>>();
    try {
        std::thread([state, call = std::move(call)] {
            Result value = call();
            const std::lock_guard lock(state->mutex);
            state->result = std::move(value);
            state->finished = true;
            state->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the keyring is not asked
    }
    std::unique_lock lock(state->mutex);
    if (!state->done.wait_for(lock, limit, [&] { return state->finished; })) return false;
    result = std::move(state->result);
    return true;
}

std::string NoAnswerText(std::chrono::milliseconds limit) {
    return fmt::format("the desktop keyring did not answer within {} seconds", (limit.count() + 999) / 1000);
}

}  // namespace

TimeLimitedKeyring::TimeLimitedKeyring(std::shared_ptr<Keyring> keyring, std::chrono::milliseconds limit)
    : keyring_(std::move(keyring)), limit_(limit) {}

std::string TimeLimitedKeyring::Unavailable() {
    if (!silentSince_.empty()) return silentSince_;
    std::string why;
    if (!CallWithinLimit<std::string>([keyring = keyring_] { return keyring->Unavailable(); }, limit_, why))
        silentSince_ = why = NoAnswerText(limit_);
    return why;
}

KeyringAnswer TimeLimitedKeyring::Lookup(const std::string& name) {
    KeyringAnswer answer;
    if (!silentSince_.empty()) return {KeyringAnswer::Outcome::Failed, {}, silentSince_};
    if (!CallWithinLimit<KeyringAnswer>([keyring = keyring_, name] { return keyring->Lookup(name); }, limit_, answer)) {
        silentSince_ = NoAnswerText(limit_);
        return {KeyringAnswer::Outcome::Failed, {}, silentSince_};
    }
    return answer;
}

bool TimeLimitedKeyring::Store(const std::string& name, const std::string& secret, std::string& why) {
    using Outcome = std::pair<bool, std::string>;
    Outcome outcome;
    if (silentSince_.empty() && !CallWithinLimit<Outcome>(
                                    [keyring = keyring_, name, secret] {
                                        std::string reason;
                                        const bool ok = keyring->Store(name, secret, reason);
                                        return Outcome{ok, reason};
                                    },
                                    limit_, outcome))
        silentSince_ = NoAnswerText(limit_);
    if (!silentSince_.empty()) {
        why = silentSince_;
        return false;
    }
    why = outcome.second;
    return outcome.first;
}

bool TimeLimitedKeyring::Remove(const std::string& name, std::string& why) {
    using Outcome = std::pair<bool, std::string>;
    Outcome outcome;
    if (silentSince_.empty() && !CallWithinLimit<Outcome>(
                                    [keyring = keyring_, name] {
                                        std::string reason;
                                        const bool ok = keyring->Remove(name, reason);
                                        return Outcome{ok, reason};
                                    },
                                    limit_, outcome))
        silentSince_ = NoAnswerText(limit_);
    if (!silentSince_.empty()) {
        why = silentSince_;
        return false;
    }
    why = outcome.second;
    return outcome.first;
}

}  // namespace tv
