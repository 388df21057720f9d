/*
 * Tests where an API key is found and where it may be written. The fixture wires the lookup
 * functions to three places: a map that answers environment lookups, a scratch folder named by
 * CREDENTIALS_DIRECTORY, and a keyring stub that counts lookups. The tests fix the search order:
 * environment, credential file, keyring, then settings file. Keys from outside reach ApiKeyOf, but
 * neither the account fields nor the composed settings text. Keyring answers and saves touch only
 * fields the user left unchanged. The no-key message names every place searched, in English or
 * Dutch.
 */
#include "download/ApiKeySources.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/eodhd/Eodhd.h"

#include <filesystem>

#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/SettingsFile.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A keyring that holds what a test puts in it.
class StubKeyring : public Keyring {
public:
    // Keyed by names such as tiingo-api-key, the same names the credential files use.
    std::map<std::string, std::string> secrets;
    // Returned as it is by Unavailable; a test sets its kind to make the keyring unusable.
    KeyringTrouble unavailable;
    // Counts Lookup calls, so a test can prove the keyring was never asked.
    int lookups = 0;

    KeyringTrouble Unavailable() override { return unavailable; }
    KeyringAnswer Lookup(const std::string& name) override {
        ++lookups;
        const auto found = secrets.find(name);
        // A missing name gives a default KeyringAnswer, and the search then moves on to the next
        // place.
        if (found == secrets.end()) return {};
        return {KeyringAnswer::Outcome::Found, found->second, {}};
    }
    // Store always succeeds and never fills in the trouble argument; Remove behaves the same way.
    bool Store(const std::string& name, const std::string& secret, KeyringTrouble&) override {
        secrets[name] = secret;
        return true;
    }
    bool Remove(const std::string& name, KeyringTrouble&) override {
        secrets.erase(name);
        return true;
    }
};

class ApiKeyLookup : public ::testing::Test {
protected:
    test::ScratchDir credentials;
    std::map<std::string, std::string> variables;
    StubKeyring keyring;
    // The environment callback returns a pointer into the map's string, or nullptr for an unset
    // name; that pointer is valid only until variables is reassigned.
    KeySources sources{[this](const char* name) -> const char* {
                           const auto found = variables.find(name);
                           return found == variables.end() ? nullptr : found->second.c_str();
                       },
                       &keyring};
    // The profile every test here asks about; its environment and credential names appear as
    // TALLYVANE_TIINGO_API_KEY and tiingo-api-key.
    const ServiceProfile& tiingo = *ProfileOf(kTiingoSource);
};

// Each place in turn holds no key: the next one in the order gives it.
TEST_F(ApiKeyLookup, FirstPlaceThatHoldsAKeyWins) {
    struct Case {
        bool variable, credential, keyring, settings;
        KeyOrigin origin;
        const char* key;
    };
    const Case cases[] = {
        {true, true, true, true, KeyOrigin::Environment, "from-variable"},
        {false, true, true, true, KeyOrigin::Credential, "from-credential"},
        {false, false, true, true, KeyOrigin::Keyring, "from-keyring"},
        {false, false, false, true, KeyOrigin::SettingsFile, "from-settings"},
        {false, false, false, false, KeyOrigin::None, ""},
    };
    // Each case rebuilds all four places from scratch, so a key left over from the previous case
    // cannot decide the next one.
    for (const Case& c : cases) {
        variables = {{"CREDENTIALS_DIRECTORY", credentials.path().string()}};
        if (c.variable) variables["TALLYVANE_TIINGO_API_KEY"] = "from-variable";
        fs::remove(credentials.path() / "tiingo-api-key");
        // The trailing newline is trimmed on reading, since the expected key is from-credential
        // without it.
        if (c.credential) test::WriteAll(credentials.path() / "tiingo-api-key", "from-credential\n");
        keyring.secrets.clear();
        if (c.keyring) keyring.secrets["tiingo-api-key"] = "from-keyring";
        // The settings key is passed directly, empty when that place should hold none; true allows
        // the keyring to be asked.
        const FoundKey found = FindApiKey(tiingo, c.settings ? "from-settings" : "", true, sources);
        EXPECT_EQ(found.origin, c.origin) << c.key;
        EXPECT_EQ(found.key, c.key);
    }
}

TEST_F(ApiKeyLookup, KeyringOnlyWhenChosenAndEmptyValuesDoNotCount) {
    keyring.secrets["tiingo-api-key"] = "from-keyring";
    // A value of two spaces and a credential file holding only a newline both count as no key, so
    // the search falls through them.
    variables = {{"TALLYVANE_TIINGO_API_KEY", "  "}, {"CREDENTIALS_DIRECTORY", credentials.path().string()}};
    test::WriteAll(credentials.path() / "tiingo-api-key", "\n");
    // With the keyring not chosen, the search skips it without calling Lookup and ends at the
    // settings file.
    EXPECT_EQ(FindApiKey(tiingo, "from-settings", false, sources).origin, KeyOrigin::SettingsFile);
    EXPECT_EQ(keyring.lookups, 0);
    EXPECT_EQ(FindApiKey(tiingo, "from-settings", true, sources).origin, KeyOrigin::Keyring);
}

// Keys from outside are used, shown nowhere to be saved, and never written.
TEST_F(ApiKeyLookup, KeysFromOutsideAreUsedButNotStored) {
    Settings settings;
    settings.Account(kTiingoSource).apiKey = "stored-tiingo";
    settings.Account(kEodhdSource).apiKey = "stored-eodhd";
    variables = {{"TALLYVANE_TIINGO_API_KEY", "env-tiingo"}, {"CREDENTIALS_DIRECTORY", credentials.path().string()}};
    test::WriteAll(credentials.path() / "eodhd-api-key", "cred-eodhd\n");
    KeyringTrouble trouble;
    // TakeApiKeys makes ApiKeyOf return the outside keys, while the account fields keep the stored
    // ones; so the text composed next holds only the stored keys.
    TakeApiKeys(settings, sources, trouble);
    EXPECT_EQ(ApiKeyOf(tiingo, settings), "env-tiingo");
    EXPECT_EQ(ApiKeyOf(*ProfileOf(kEodhdSource), settings), "cred-eodhd");
    EXPECT_EQ(settings.Account(kTiingoSource).apiKey, "stored-tiingo");
    EXPECT_EQ(settings.Account(kEodhdSource).apiKey, "stored-eodhd");
    // The outside keys still appear among the secrets SettingsSecrets reports.
    EXPECT_THAT(SettingsSecrets(settings), ::testing::IsSupersetOf({"env-tiingo", "cred-eodhd"}));
    const std::string text = ComposeSettingsText(settings, {});
    EXPECT_THAT(text, ::testing::Not(HasSubstr("env-tiingo")));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("cred-eodhd")));
    EXPECT_THAT(text, HasSubstr("Tiingo API key=stored-tiingo\r\n"));
}

// With the keyring chosen, the keyring's keys are used and settings.ini is
// written without any key.
TEST_F(ApiKeyLookup, KeyringKeysLeaveTheSettingsFile) {
    Settings settings;
    settings.bKeysInKeyring = true;
    settings.Account(kTiingoSource).apiKey = "old-in-file";
    keyring.secrets["tiingo-api-key"] = "in-keyring";
    KeyringTrouble trouble;
    TakeApiKeys(settings, sources, trouble);
    EXPECT_FALSE(trouble.Any());
    EXPECT_EQ(ApiKeyOf(tiingo, settings), "in-keyring");
    const std::string text = ComposeSettingsText(settings, {});
    // With bKeysInKeyring set, the key line is written empty and the keyring's value appears
    // nowhere in the text.
    EXPECT_THAT(text, HasSubstr("Tiingo API key=\r\n"));
    EXPECT_THAT(text, HasSubstr("Keys in keyring=True\r\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("in-keyring")));

    settings.Account(kEodhdSource).apiKey = "typed-eodhd";
    KeyringTrouble why;
    // Only accounts that hold a key are stored: the untouched Market Stack account adds no entry.
    ASSERT_TRUE(StoreKeysInKeyring(settings, keyring, why));
    EXPECT_EQ(keyring.secrets["eodhd-api-key"], "typed-eodhd");
    EXPECT_EQ(keyring.secrets.count("marketstack-api-key"), 0u);
}

// The keyring's answer may come late (the window reads it in the
// background): a key from the environment still comes first, and a key the
// user typed meanwhile stays.
TEST_F(ApiKeyLookup, LateKeyringAnswerTakesOnlyUnchangedFields) {
    Settings settings;
    settings.bKeysInKeyring = true;
    variables = {{"TALLYVANE_TIINGO_API_KEY", "env-tiingo"}};
    keyring.secrets = {{"tiingo-api-key", "ring-tiingo"},
                       {"eodhd-api-key", "ring-eodhd"},
                       {"marketstack-api-key", "ring-marketstack"}};
    // The order follows a late keyring answer: outside keys first, then a snapshot of the fields,
    // then a user edit, then the answer. TakeKeyringKeys compares each field with the snapshot, so
    // the typed EODHD key survives.
    TakeOutsideKeys(settings, sources);
    const KeyFields asked = KeyFieldsOf(settings);
    settings.Account(kEodhdSource).apiKey = "typed-eodhd";
    const KeyringKeys answer = ReadKeyringKeys(&keyring);
    ASSERT_FALSE(answer.trouble.Any());
    TakeKeyringKeys(settings, answer, &asked);
    EXPECT_EQ(ApiKeyOf(tiingo, settings), "env-tiingo");
    // The account field takes the keyring's value, while the key actually used stays the one from
    // the environment.
    EXPECT_EQ(settings.Account(kTiingoSource).apiKey, "ring-tiingo");  // what the Accounts page shows
    EXPECT_EQ(ApiKeyOf(*ProfileOf(kEodhdSource), settings), "typed-eodhd");
    EXPECT_EQ(ApiKeyOf(*ProfileOf(kMarketstackSource), settings), "ring-marketstack");
}

// A save with the keys already in the keyring writes only the keys the user
// changed: an empty box the keyring never filled removes nothing.
TEST_F(ApiKeyLookup, SaveWritesOnlyChangedKeysToTheKeyring) {
    Settings before;
    before.bKeysInKeyring = true;
    keyring.secrets = {{"tiingo-api-key", "ring-tiingo"}, {"eodhd-api-key", "ring-eodhd"}};
    Settings edited = before;
    edited.Account(kEodhdSource).apiKey = "typed-eodhd";
    KeyringTrouble why;
    // Passing before lets the store compare fields. Tiingo is empty both before and after, so its
    // keyring entry is neither replaced nor removed.
    ASSERT_TRUE(StoreKeysInKeyring(edited, keyring, why, &before));
    EXPECT_EQ(keyring.secrets["tiingo-api-key"], "ring-tiingo");
    EXPECT_EQ(keyring.secrets["eodhd-api-key"], "typed-eodhd");
}

// A keyring that cannot be asked is asked no further, and the message of a
// run without a key names every place and how to give a key.
TEST_F(ApiKeyLookup, NoKeyMessageSaysWhereItLooked) {
    Settings settings;
    settings.bKeysInKeyring = true;
    // Unavailable now reports no session bus, so TakeApiKeys records that trouble and never calls
    // Lookup.
    keyring.unavailable = {KeyringFailure::NoSessionBus, "DBUS_SESSION_BUS_ADDRESS is not set"};
    KeyringTrouble trouble;
    TakeApiKeys(settings, sources, trouble);
    EXPECT_EQ(trouble.kind, KeyringFailure::NoSessionBus);
    EXPECT_EQ(keyring.lookups, 0);
    const std::string text =
        NoKeyExplanation(&tiingo, settings, "/home/ann/.config/Tallyvane/settings.ini", trouble, sources.environment);
    for (const char* part : {"Tiingo", "TALLYVANE_TIINGO_API_KEY", "tiingo-api-key", "CREDENTIALS_DIRECTORY is not set",
                             "DBUS_SESSION_BUS_ADDRESS", "/home/ann/.config/Tallyvane/settings.ini",
                             "LoadCredential=tiingo-api-key:", "Accounts"})
        EXPECT_THAT(text, HasSubstr(part));
    settings.language = "Nederlands";
    // A null profile still gives a message; with Dutch chosen, the message is in Dutch.
    EXPECT_THAT(NoKeyExplanation(nullptr, settings, "x", {}, sources.environment),
                HasSubstr("sleutelbos van het bureaublad"));
    // The reason the keyring could not be asked is Dutch too.
    EXPECT_THAT(NoKeyExplanation(nullptr, settings, "x", trouble, sources.environment),
                HasSubstr("geen bureaubladsessie"));
}

}  // namespace
}  // namespace tv
