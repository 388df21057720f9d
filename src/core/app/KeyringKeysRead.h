#pragma once
// The desktop keyring's keys read on a thread of its own, so a window shows
// at once with the keys it has and takes the keyring's when they come. The
// reading thread, the session and a run that needs the answer share it; the
// keyring call may outlive them all (it ends when the keyring answers).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/Keyring.h"
#include "download/ApiKeySources.h"

namespace tv {

class KeyringKeysRead {
public:
    // Starts reading on a thread of its own. `answered` is called on that
    // thread once the answer is in, unless Forget came first; it must only
    // hand the news to its owner's thread (a queued call), never block.
    // fieldsWhenAsked: the key fields now, which the answer may replace.
    static std::shared_ptr<KeyringKeysRead> Start(std::unique_ptr<Keyring> keyring, KeyFields fieldsWhenAsked,
                                                  std::function<void()> answered);

    // The answer, once it is in.
    std::optional<KeyringKeys> Answer() const;
    // Waits at most `limit` for the answer (a run's thread, never a window's).
    std::optional<KeyringKeys> WaitForAnswer(std::chrono::milliseconds limit) const;
    const KeyFields& fieldsWhenAsked() const { return fieldsWhenAsked_; }
    // No `answered` call after this returns (the owner goes away).
    void Forget();

private:
    explicit KeyringKeysRead(KeyFields fieldsWhenAsked, std::function<void()> answered);
    void Finish(KeyringKeys answer);

    const KeyFields fieldsWhenAsked_;
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    std::optional<KeyringKeys> answer_;
    std::function<void()> answered_;
};

// How long a run waits for a keyring read still going before it goes on
// without the keyring's keys: the reader's probe and one key, each within the
// time limit of a keyring call.
inline constexpr std::chrono::milliseconds kKeyringReadWait = 2 * kKeyringTimeLimit;

}  // namespace tv
