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

std::string TakeError(GError* error, const char* fallback) {
    if (error == nullptr) return fallback;
    std::string text = error->message != nullptr ? error->message : fallback;
    g_error_free(error);
    return text;
}

class SecretServiceKeyring final : public Keyring {
public:
    std::string Unavailable() override {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus == nullptr || *bus == '\0') return "no desktop session (DBUS_SESSION_BUS_ADDRESS is not set)";
        // A lookup that finds nothing is the cheapest question the Secret
        // Service answers; it fails when no keyring runs or can be started.
        const KeyringAnswer probe = Lookup("tallyvane-probe");
        if (probe.outcome == KeyringAnswer::Outcome::Failed) return "no desktop keyring answers: " + probe.why;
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

    bool Store(const std::string& name, const std::string& secret, std::string& why) override {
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

    bool Remove(const std::string& name, std::string& why) override {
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
    explicit NoSessionKeyring(std::string why) : why_(std::move(why)) {}
    std::string Unavailable() override { return why_; }
    KeyringAnswer Lookup(const std::string&) override { return {KeyringAnswer::Outcome::Failed, {}, why_}; }
    bool Store(const std::string&, const std::string&, std::string& why) override {
        why = why_;
        return false;
    }
    bool Remove(const std::string&, std::string& why) override {
        why = why_;
        return false;
    }

private:
    std::string why_;
};

}  // namespace

std::unique_ptr<Keyring> DesktopKeyring() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0')
        return std::make_unique<NoSessionKeyring>("no desktop session (DBUS_SESSION_BUS_ADDRESS is not set)");
    return std::make_unique<TimeLimitedKeyring>(std::make_shared<SecretServiceKeyring>());
}

}  // namespace tv
