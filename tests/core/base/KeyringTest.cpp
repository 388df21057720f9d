#include "base/Keyring.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace std::chrono_literals;

// A keyring that never answers until the test lets it go, as a Secret
// Service does that waits for an unlock prompt nobody sees.
class SilentKeyring : public Keyring {
public:
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    int calls = 0;

    void Wait() {
        std::unique_lock lock(mutex);
        ++calls;
        released.wait(lock, [this] { return release; });
    }
    void Release() {
        const std::lock_guard lock(mutex);
        release = true;
        released.notify_all();
    }
    KeyringTrouble Unavailable() override {
        Wait();
        return {};
    }
    KeyringAnswer Lookup(const std::string&) override {
        Wait();
        return {KeyringAnswer::Outcome::Found, "late", {}};
    }
    bool Store(const std::string&, const std::string&, KeyringTrouble&) override {
        Wait();
        return true;
    }
    bool Remove(const std::string&, KeyringTrouble&) override {
        Wait();
        return true;
    }
};

// A silent keyring costs one time limit, not one per key, and its answers
// count as failures; the calls left behind end when it answers at last.
TEST(TimeLimitedKeyring, SilentKeyringReturnsWithinTheLimit) {
    auto silent = std::make_shared<SilentKeyring>();
    TimeLimitedKeyring keyring(silent, 200ms);
    const auto started = std::chrono::steady_clock::now();
    const KeyringAnswer first = keyring.Lookup("tiingo-api-key");
    const KeyringAnswer second = keyring.Lookup("eodhd-api-key");
    KeyringTrouble why;
    const bool stored = keyring.Store("tiingo-api-key", "secret", why);
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(first.outcome, KeyringAnswer::Outcome::Failed);
    EXPECT_EQ(second.outcome, KeyringAnswer::Outcome::Failed);
    EXPECT_FALSE(stored);
    EXPECT_EQ(why.kind, KeyringFailure::TimedOut);
    EXPECT_EQ(first.why.kind, KeyringFailure::TimedOut);
    EXPECT_EQ(keyring.Unavailable().kind, KeyringFailure::TimedOut);
    // Far below what three waits for the keyring would take: it is not hung.
    EXPECT_LT(waited, 10s);
    silent->Release();
    const std::lock_guard lock(silent->mutex);
    EXPECT_EQ(silent->calls, 1);
}

class AnsweringKeyring : public Keyring {
public:
    KeyringTrouble Unavailable() override { return {}; }
    KeyringAnswer Lookup(const std::string& name) override {
        return {KeyringAnswer::Outcome::Found, "key of " + name, {}};
    }
    bool Store(const std::string&, const std::string&, KeyringTrouble& why) override {
        why = {KeyringFailure::Denied, "refused"};
        return false;
    }
    bool Remove(const std::string&, KeyringTrouble&) override { return true; }
};

TEST(TimeLimitedKeyring, PassesAnswersOn) {
    TimeLimitedKeyring keyring(std::make_shared<AnsweringKeyring>(), 5s);
    EXPECT_EQ(keyring.Lookup("tiingo-api-key").value, "key of tiingo-api-key");
    KeyringTrouble why;
    EXPECT_FALSE(keyring.Store("tiingo-api-key", "k", why));
    EXPECT_EQ(why.kind, KeyringFailure::Denied);
    EXPECT_EQ(why.detail, "refused");
    EXPECT_FALSE(keyring.Unavailable().Any());
}

// Every kind of trouble is told in the program's own words in both
// languages; the technical detail is no part of it.
TEST(KeyringTroubleText, EveryKindHasOwnTextInBothLanguages) {
    const struct {
        KeyringFailure kind;
        const char* english;
        const char* dutch;
    } cases[] = {
        {KeyringFailure::NoSessionBus, "no desktop session", "geen bureaubladsessie"},
        {KeyringFailure::NoSecretService, "no desktop keyring (Secret Service)", "draait geen sleutelbos"},
        {KeyringFailure::Denied, "locked or refused access", "vergrendeld of weigerde de toegang"},
        {KeyringFailure::TimedOut, "did not answer within 3 seconds", "antwoordde niet binnen 3 seconden"},
        {KeyringFailure::Other, "reported an error", "meldde een fout"},
    };
    for (const auto& c : cases) {
        const KeyringTrouble trouble{c.kind, "org.freedesktop.DBus.Error.Detail"};
        const std::string english = KeyringTroubleText(trouble, "English");
        const std::string dutch = KeyringTroubleText(trouble, "Nederlands");
        EXPECT_NE(english.find(c.english), std::string::npos) << english;
        EXPECT_NE(dutch.find(c.dutch), std::string::npos) << dutch;
        EXPECT_EQ(dutch.find("Detail"), std::string::npos) << dutch;
    }
    EXPECT_EQ(KeyringTroubleText({}, "Nederlands"), "");
}

}  // namespace
}  // namespace tv
