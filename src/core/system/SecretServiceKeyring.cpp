// The desktop keyring through libsecret: one secret per credential name, in
// the default collection, labelled so the user recognises it in the
// keyring's own window.

#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/Keyring.h"

namespace tv {
namespace {

const SecretSchema* ApiKeySchema() {
    static const SecretSchema schema = {"org.tallyvane.ApiKey",
                                        SECRET_SCHEMA_NONE,
                                        {{"credential", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// The kind of a libsecret or D-Bus failure, so the program can explain it in
// its own words; the message itself stays as the detail.
KeyringFailure KindOf(const GError* error) {
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
            case G_DBUS_ERROR_NO_SERVER:
            case G_DBUS_ERROR_BAD_ADDRESS:
                return KeyringFailure::NoSessionBus;
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
            case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
                return KeyringFailure::NoSecretService;
            case G_DBUS_ERROR_ACCESS_DENIED:
            case G_DBUS_ERROR_AUTH_FAILED:
                return KeyringFailure::Denied;
            case G_DBUS_ERROR_NO_REPLY:
            case G_DBUS_ERROR_TIMEOUT:
            case G_DBUS_ERROR_TIMED_OUT:
                return KeyringFailure::TimedOut;
            default:
                return KeyringFailure::Other;
        }
    }
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) return KeyringFailure::Denied;
    if (error->domain == G_IO_ERROR) {
        if (error->code == G_IO_ERROR_CANCELLED || error->code == G_IO_ERROR_PERMISSION_DENIED)
            return KeyringFailure::Denied;
        if (error->code == G_IO_ERROR_TIMED_OUT) return KeyringFailure::TimedOut;
    }
    return KeyringFailure::Other;
}

KeyringTrouble TakeError(GError* error, const char* fallback) {
    if (error == nullptr) return {KeyringFailure::Other, fallback};
    KeyringTrouble trouble{KindOf(error), error->message != nullptr ? error->message : fallback};
    g_error_free(error);
    return trouble;
}

KeyringTrouble NoSessionBus() { return {KeyringFailure::NoSessionBus, "DBUS_SESSION_BUS_ADDRESS is not set"}; }

class SecretServiceKeyring final : public Keyring {
public:
    KeyringTrouble Unavailable() override {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus == nullptr || *bus == '\0') return NoSessionBus();
        // A lookup that finds nothing is the cheapest question the Secret
        // Service answers; it fails when no keyring runs or can be started.
        const KeyringAnswer probe = Lookup("tallyvane-probe");
        if (probe.outcome == KeyringAnswer::Outcome::Failed) return probe.why;
        return {};
    }

    KeyringAnswer Lookup(const std::string& name) override {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(ApiKeySchema(), nullptr, &error, "credential", name.c_str(),
                                                    static_cast<char*>(nullptr));
        if (error != nullptr) return {KeyringAnswer::Outcome::Failed, {}, TakeError(error, "")};
        if (secret == nullptr) return {};
        KeyringAnswer answer{KeyringAnswer::Outcome::Found, secret, {}};
        secret_password_free(secret);  // wipes the copy libsecret kept
        return answer;
    }

    bool Store(const std::string& name, const std::string& secret, KeyringTrouble& why) override {
        GError* error = nullptr;
        const std::string label = "Tallyvane: " + name;
        const bool ok =
            secret_password_store_sync(ApiKeySchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                       nullptr, &error, "credential", name.c_str(), static_cast<char*>(nullptr));
        if (!ok || error != nullptr) {
            why = TakeError(error, "the keyring refused the key");
            return false;
        }
        return true;
    }

    bool Remove(const std::string& name, KeyringTrouble& why) override {
        GError* error = nullptr;
        secret_password_clear_sync(ApiKeySchema(), nullptr, &error, "credential", name.c_str(),
                                   static_cast<char*>(nullptr));
        if (error != nullptr) {
            why = TakeError(error, "");
            return false;
        }
        return true;
    }
};

// Stands in when there is no session bus: libsecret would otherwise try to
// start one, which a timer, cron or ssh session must not wait for.
class NoSessionKeyring final : public Keyring {
public:
    KeyringTrouble Unavailable() override { return NoSessionBus(); }
    KeyringAnswer Lookup(const std::string&) override { return {KeyringAnswer::Outcome::Failed, {}, NoSessionBus()}; }
    bool Store(const std::string&, const std::string&, KeyringTrouble& why) override {
        why = NoSessionBus();
        return false;
    }
    bool Remove(const std::string&, KeyringTrouble& why) override {
        why = NoSessionBus();
        return false;
    }
};

}  // namespace

std::unique_ptr<Keyring> DesktopKeyring() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') return std::make_unique<NoSessionKeyring>();
    return std::make_unique<TimeLimitedKeyring>(std::make_shared<SecretServiceKeyring>());
}

}  // namespace tv
