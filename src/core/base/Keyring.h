#pragma once
// The desktop keyring (the Secret Service of GNOME, KDE and others) where a
// careful user keeps the API keys instead of settings.ini. The core asks
// through this interface; the Secret Service implementation sits in system/,
// tests use a stub. Every call may wait on another process, so callers use
// the time-limited wrapper below and never the keyring directly.

#include <chrono>
#include <memory>
#include <string>

namespace tv {

// What kept the keyring from answering, in kinds the program explains in
// its own words; the detail (a D-Bus or libsecret message, English) is for
// the log only.
enum class KeyringFailure {
    None,
    NoSessionBus,     // no desktop session: DBUS_SESSION_BUS_ADDRESS is not set
    NoSecretService,  // the session runs no keyring, or there is none to ask
    Denied,           // locked, or the user or the keyring refused access
    TimedOut,         // no answer within the time limit
    Other,
};

struct KeyringTrouble {
    KeyringFailure kind = KeyringFailure::None;
    std::string detail;

    bool Any() const { return kind != KeyringFailure::None; }
};

// The trouble in the program's own words, in the language.
std::string KeyringTroubleText(const KeyringTrouble& trouble, const std::string& language);

struct KeyringAnswer {
    enum class Outcome { Found, NotFound, Failed };
    Outcome outcome = Outcome::NotFound;
    std::string value;     // the secret when found
    KeyringTrouble why{};  // what went wrong when failed
};

class Keyring {
public:
    virtual ~Keyring() = default;

    // No trouble when the keyring can be asked, else why not.
    virtual KeyringTrouble Unavailable() = 0;
    // The secret stored under the name (a service's credential name, "<service>-api-key").
    virtual KeyringAnswer Lookup(const std::string& name) = 0;
    // Stores the secret under the name; false with why when it failed.
    virtual bool Store(const std::string& name, const std::string& secret, KeyringTrouble& why) = 0;
    // Removes the secret stored under the name; a name without one is no failure.
    virtual bool Remove(const std::string& name, KeyringTrouble& why) = 0;
};

// How long one keyring call may take before the program gives up on it.
inline constexpr std::chrono::milliseconds kKeyringTimeLimit{3000};

// Runs every call of the keyring on a thread of its own and waits at most the
// time limit for it. A call that does not return in time is left behind (it
// ends when the keyring answers or the program exits) and counts as failed;
// after that the keyring is no longer asked, so one silent keyring costs one
// time limit and not one per key.
class TimeLimitedKeyring final : public Keyring {
public:
    TimeLimitedKeyring(std::shared_ptr<Keyring> keyring, std::chrono::milliseconds limit = kKeyringTimeLimit);

    KeyringTrouble Unavailable() override;
    KeyringAnswer Lookup(const std::string& name) override;
    bool Store(const std::string& name, const std::string& secret, KeyringTrouble& why) override;
    bool Remove(const std::string& name, KeyringTrouble& why) override;

private:
    std::shared_ptr<Keyring> keyring_;  // shared with calls still running after their time
    std::chrono::milliseconds limit_;
    bool silent_ = false;  // a call ran out of time: the keyring is no longer asked
};

// The desktop's Secret Service, time-limited. Unavailable (with the reason)
// without a desktop session bus, so a run from a timer, cron or ssh does not
// wait for a keyring it cannot reach.
std::unique_ptr<Keyring> DesktopKeyring();

}  // namespace tv
