#pragma once
// Where the API key of a service is found, in this order: an environment
// variable (TALLYVANE_<SERVICE>_API_KEY), a systemd credential
// ($CREDENTIALS_DIRECTORY/<service>-api-key), the desktop keyring when the
// user keeps the keys there, and settings.ini. The names come from the
// service profiles. A key found outside settings.ini is used for the run and
// never written to settings.ini.

#include <map>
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

// What the keyring holds for the offered services: key by credential name,
// and what kept it from answering.
struct KeyringKeys {
    std::map<std::string, std::string> keys;
    KeyringTrouble trouble;
};

// The key fields as they are now, by credential name: what a late keyring
// answer may replace (see TakeKeyringKeys).
using KeyFields = std::map<std::string, std::string>;
KeyFields KeyFieldsOf(const Settings& settings);

// The keys from the environment and the credentials, into
// settings.apiKeysFromOutside; they come before every other place.
void TakeOutsideKeys(Settings& settings, const KeySources& sources);

// Asks the keyring (nullptr: there is none) for the key of every offered
// service. It may wait on another process: never on a window's thread.
KeyringKeys ReadKeyringKeys(Keyring* keyring);

// The keyring's keys replace the key fields (a key from the environment or a
// credential still comes first, see ApiKeyOf). With fieldsWhenAsked, a field
// that changed since the keyring was asked (the user typed a key meanwhile)
// keeps what it holds.
void TakeKeyringKeys(Settings& settings, const KeyringKeys& answer, const KeyFields* fieldsWhenAsked = nullptr);

// Looks up the key of every offered service at start, waiting for the
// keyring (the unattended run): TakeOutsideKeys, and when the user keeps the
// keys in the keyring, ReadKeyringKeys and TakeKeyringKeys. What kept the
// keyring from answering is left in keyringTrouble.
void TakeApiKeys(Settings& settings, KeySources& sources, KeyringTrouble& keyringTrouble);

// The settings dialog's save with the keys kept in the keyring: every key
// field goes to the keyring (an empty one is removed from it). With
// storedBefore (the settings the dialog opened with) keeping the keys in the
// keyring too, only the keys the user changed are written, so a key the
// dialog never saw (the keyring had not answered) is not removed. False with
// why when the keyring refused one; the caller then keeps the keys in settings.ini.
bool StoreKeysInKeyring(const Settings& settings, Keyring& keyring, KeyringTrouble& why,
                        const Settings* storedBefore = nullptr);

// The keys leave the keyring when the user keeps them in settings.ini again.
void RemoveKeysFromKeyring(Keyring& keyring);

// The message of a run without a key for the service (nullptr: for any
// service): every place the program looked, and how to provide a key.
std::string NoKeyExplanation(const ServiceProfile* profile, const Settings& settings, const std::string& settingsPath,
                             const KeyringTrouble& keyringTrouble, const EnvironmentLookup& environment);

}  // namespace tv
