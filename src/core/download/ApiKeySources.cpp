#include "download/ApiKeySources.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "base/TextLines.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace {

// A key is a line of text: anything longer is not a key.
constexpr std::size_t kLongestKey = 4096;

// Blanks and line ends around a key are no part of it: "echo key > file"
// leaves a line end, a pasted value may bring blanks.
std::string TrimKey(std::string text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    return text.substr(start);
}

std::string ReadCredential(const std::string& folder, std::string_view name) {
    if (folder.empty() || name.empty()) return {};
    std::ifstream file(folder + "/" + std::string(name), std::ios::binary);
    if (!file) return {};
    std::string text(kLongestKey + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kLongestKey) return {};
    return TrimKey(std::move(text));
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

std::string CredentialsDirectory(const EnvironmentLookup& environment) {
    const char* folder = environment ? environment("CREDENTIALS_DIRECTORY") : nullptr;
    return folder != nullptr ? std::string(folder) : std::string();
}

FoundKey FindApiKey(const ServiceProfile& profile, std::string_view settingsValue, bool keyringChosen,
                    KeySources& sources) {
    if (!profile.keyVariable.empty() && sources.environment) {
        const char* value = sources.environment(std::string(profile.keyVariable).c_str());
        if (value != nullptr) {
            std::string key = TrimKey(value);
            if (!key.empty() && key.size() <= kLongestKey) return {std::move(key), KeyOrigin::Environment};
        }
    }
    std::string credential = ReadCredential(CredentialsDirectory(sources.environment), profile.credentialName);
    if (!credential.empty()) return {std::move(credential), KeyOrigin::Credential};
    if (keyringChosen && sources.keyring != nullptr && !profile.credentialName.empty()) {
        KeyringAnswer answer = sources.keyring->Lookup(std::string(profile.credentialName));
        if (answer.outcome == KeyringAnswer::Outcome::Found && !answer.value.empty())
            return {std::move(answer.value), KeyOrigin::Keyring};
    }
    std::string stored = TrimKey(std::string(settingsValue));
    if (!stored.empty()) return {std::move(stored), KeyOrigin::SettingsFile};
    return {};
}

KeyFields KeyFieldsOf(const Settings& settings) {
    KeyFields fields;
    for (const auto& profile : ServiceProfiles())
        if (profile.offered) fields[std::string(profile.credentialName)] = settings.Account(profile.source).apiKey;
    return fields;
}

void TakeOutsideKeys(Settings& settings, const KeySources& sources) {
    settings.apiKeysFromOutside.clear();
    KeySources withoutKeyring{sources.environment, nullptr};
    for (const auto& profile : ServiceProfiles()) {
        if (!profile.offered) continue;
        FoundKey found = FindApiKey(profile, {}, false, withoutKeyring);
        if (found.origin == KeyOrigin::Environment || found.origin == KeyOrigin::Credential)
            settings.apiKeysFromOutside[std::string(profile.credentialName)] = std::move(found.key);
    }
}

KeyringKeys ReadKeyringKeys(Keyring* keyring) {
    KeyringKeys answer;
    if (keyring == nullptr) {
        answer.trouble = {KeyringFailure::NoSecretService, "no desktop keyring"};
        return answer;
    }
    // A keyring that cannot be asked is not asked once per key.
    answer.trouble = keyring->Unavailable();
    if (answer.trouble.Any()) return answer;
    for (const auto& profile : ServiceProfiles()) {
        if (!profile.offered || profile.credentialName.empty()) continue;
        KeyringAnswer found = keyring->Lookup(std::string(profile.credentialName));
        if (found.outcome == KeyringAnswer::Outcome::Found && !found.value.empty())
            answer.keys[std::string(profile.credentialName)] = std::move(found.value);
        else if (found.outcome == KeyringAnswer::Outcome::Failed && !answer.trouble.Any())
            answer.trouble = found.why;
    }
    return answer;
}

void TakeKeyringKeys(Settings& settings, const KeyringKeys& answer, const KeyFields* fieldsWhenAsked) {
    for (const auto& profile : ServiceProfiles()) {
        if (!profile.offered) continue;
        const std::string name(profile.credentialName);
        const auto key = answer.keys.find(name);
        if (key == answer.keys.end()) continue;
        std::string& field = settings.Account(profile.source).apiKey;
        if (fieldsWhenAsked != nullptr) {
            const auto before = fieldsWhenAsked->find(name);
            if (before != fieldsWhenAsked->end() && before->second != field) continue;
        }
        field = key->second;
    }
}

void TakeApiKeys(Settings& settings, KeySources& sources, KeyringTrouble& keyringTrouble) {
    keyringTrouble = {};
    TakeOutsideKeys(settings, sources);
    if (!settings.bKeysInKeyring) return;
    const KeyringKeys answer = ReadKeyringKeys(sources.keyring);
    keyringTrouble = answer.trouble;
    TakeKeyringKeys(settings, answer);
}

bool StoreKeysInKeyring(const Settings& settings, Keyring& keyring, KeyringTrouble& why, const Settings* storedBefore) {
    why = keyring.Unavailable();
    if (why.Any()) return false;
    const bool onlyChanged = storedBefore != nullptr && storedBefore->bKeysInKeyring;
    for (const auto& profile : ServiceProfiles()) {
        if (!profile.offered) continue;
        const std::string name(profile.credentialName);
        const std::string& key = settings.Account(profile.source).apiKey;
        if (onlyChanged && key == storedBefore->Account(profile.source).apiKey) continue;
        const bool ok = key.empty() ? keyring.Remove(name, why) : keyring.Store(name, key, why);
        if (!ok) return false;
    }
    return true;
}

void RemoveKeysFromKeyring(Keyring& keyring) {
    if (keyring.Unavailable().Any()) return;
    KeyringTrouble why;
    for (const auto& profile : ServiceProfiles())
        if (profile.offered && !profile.credentialName.empty())
            keyring.Remove(std::string(profile.credentialName), why);
}

std::string NoKeyExplanation(const ServiceProfile* profile, const Settings& settings, const std::string& settingsPath,
                             const KeyringTrouble& keyringTrouble, const EnvironmentLookup& environment) {
    const std::string& language = settings.language;
    std::vector<std::string> services, variables, credentials;
    for (const auto& row : ServiceProfiles()) {
        if (!row.offered || (profile != nullptr && &row != profile)) continue;
        services.emplace_back(row.displayName);
        variables.emplace_back(row.keyVariable);
        credentials.emplace_back(row.credentialName);
    }
    const std::string folder = CredentialsDirectory(environment);
    const std::string credentialPlace =
        folder.empty() ? OwnText("ApiKey.NoCredentialsDirectory", language)
                       : fmt::format(fmt::runtime(OwnText("ApiKey.InCredentialsDirectory", language)), folder);
    std::string keyringPlace;
    if (!settings.bKeysInKeyring)
        keyringPlace = OwnText("ApiKey.KeyringNotChosen", language);
    else if (keyringTrouble.Any())
        keyringPlace = fmt::format(fmt::runtime(OwnText("ApiKey.KeyringNotReached", language)),
                                   KeyringTroubleText(keyringTrouble, language));
    else
        keyringPlace = OwnText("ApiKey.KeyringHasNone", language);
    return fmt::format(fmt::runtime(OwnText("ApiKey.NotFound", language)), Joined(services), Joined(variables),
                       Joined(credentials), credentialPlace, keyringPlace, settingsPath, variables.front(),
                       credentials.front());
}

}  // namespace tv
