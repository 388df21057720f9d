#pragma once
// Where the API key of a service is found, in this order: an environment
// variable (TALLYVANE_<SERVICE>_API_KEY), a systemd credential
// ($CREDENTIALS_DIRECTORY/<service>-api-key), the desktop keyring when the
// user keeps the keys there, and settings.ini. The names come from the
// service profiles. A key found outside settings.ini is used for the run and
// never written to settings.ini.

#include <string>
#include <string_view>

#include "base/Environment.h"
#include "base/Keyring.h"
#include "download/ServiceProfiles.h"
#include "model/Settings.h"

namespace tv {

enum class KeyOrigin { None, Environment, Credential, Keyring, SettingsFile };

// The places a lookup may read; the process's own by default.
struct KeySources {
    EnvironmentLookup environment = ProcessEnvironment();
    Keyring* keyring = nullptr;  // nullptr: no keyring can be asked
};

struct FoundKey {
    std::string key;
    KeyOrigin origin = KeyOrigin::None;
};

// Where the systemd credentials lie: $CREDENTIALS_DIRECTORY; empty when not set.
std::string CredentialsDirectory(const EnvironmentLookup& environment);

// The key of one service from the first place that holds one. The keyring is
// asked only when keyringChosen; settingsValue is what settings.ini holds.
FoundKey FindApiKey(const ServiceProfile& profile, std::string_view settingsValue, bool keyringChosen,
                    KeySources& sources);

// Looks up the key of every offered service at start. Keys from the
// environment and credentials go into settings.apiKeysFromOutside; when the
// user keeps the keys in the keyring, the keyring's keys replace the key
// fields. What kept the keyring from answering is left in keyringTrouble
// (empty when it answered or was not chosen).
void TakeApiKeys(Settings& settings, KeySources& sources, std::string& keyringTrouble);

// The settings dialog's save with the keys kept in the keyring: every key
// field goes to the keyring (an empty one is removed from it). False with why
// when the keyring refused one; the caller then keeps the keys in settings.ini.
bool StoreKeysInKeyring(const Settings& settings, Keyring& keyring, std::string& why);

// The keys leave the keyring when the user keeps them in settings.ini again.
void RemoveKeysFromKeyring(Keyring& keyring);

// The message of a run without a key for the service (nullptr: for any
// service): every place the program looked, and how to provide a key.
std::string NoKeyExplanation(const ServiceProfile* profile, const Settings& settings, const std::string& settingsPath,
                             const std::string& keyringTrouble, const EnvironmentLookup& environment);

}  // namespace tv
