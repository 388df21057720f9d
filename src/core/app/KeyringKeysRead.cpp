#include "app/KeyringKeysRead.h"

#include <system_error>
#include <thread>
#include <utility>

namespace tv {

KeyringKeysRead::KeyringKeysRead(KeyFields fieldsWhenAsked, std::function<void()> answered)
    : fieldsWhenAsked_(std::move(fieldsWhenAsked)), answered_(std::move(answered)) {}

std::shared_ptr<KeyringKeysRead> KeyringKeysRead::Start(std::unique_ptr<Keyring> keyring, KeyFields fieldsWhenAsked,
                                                        std::function<void()> answered) {
    std::shared_ptr<KeyringKeysRead> read(new KeyringKeysRead(std::move(fieldsWhenAsked), std::move(answered)));
    std::shared_ptr<Keyring> shared(std::move(keyring));
    try {
        // Detached: a keyring that never answers must not hold up the exit.
        std::thread([read, shared] { read->Finish(ReadKeyringKeys(shared.get())); }).detach();
    } catch (const std::system_error& failure) {
        read->Finish({{}, {KeyringFailure::Other, failure.what()}});
    }
    return read;
}

void KeyringKeysRead::Finish(KeyringKeys answer) {
    const std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
    done_.notify_all();
    // Under the lock, so Forget cannot return while the owner is told.
    if (answered_) answered_();
}

std::optional<KeyringKeys> KeyringKeysRead::Answer() const {
    const std::lock_guard lock(mutex_);
    return answer_;
}

std::optional<KeyringKeys> KeyringKeysRead::WaitForAnswer(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, limit, [this] { return answer_.has_value(); });
    return answer_;
}

void KeyringKeysRead::Forget() {
    const std::lock_guard lock(mutex_);
    answered_ = nullptr;
}

}  // namespace tv
