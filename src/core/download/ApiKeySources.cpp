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

void TakeApiKeys(Settings& settings, KeySources& sources, std::string& keyringTrouble) {
    keyringTrouble.clear();
    settings.apiKeysFromOutside.clear();
    if (settings.bKeysInKeyring) {
        keyringTrouble = sources.keyring != nullptr ? sources.keyring->Unavailable() : "no desktop keyring";
    }
    // A keyring that cannot be asked is not asked once per key.
    const bool askKeyring = settings.bKeysInKeyring && keyringTrouble.empty();
    for (const auto& profile : ServiceProfiles()) {
        if (!profile.offered || profile.apiKey == nullptr) continue;
        std::string& field = settings.*profile.apiKey;
        FoundKey found = FindApiKey(profile, field, askKeyring, sources);
        switch (found.origin) {
            case KeyOrigin::Environment:
            case KeyOrigin::Credential:
                settings.apiKeysFromOutside[std::string(profile.credentialName)] = std::move(found.key);
                // The keyring still holds what the Accounts page shows.
                if (askKeyring) {
                    KeyringAnswer answer = sources.keyring->Lookup(std::string(profile.credentialName));
                    if (answer.outcome == KeyringAnswer::Outcome::Found) field = std::move(answer.value);
                }
                break;
            case KeyOrigin::Keyring:
                field = std::move(found.key);
                break;
            case KeyOrigin::SettingsFile:
            case KeyOrigin::None:
                break;
        }
    }
}

bool StoreKeysInKeyring(const Settings& settings, Keyring& keyring, std::string& why) {
    why = keyring.Unavailable();
    if (!why.empty()) return false;
    for (const auto& profile : ServiceProfiles()) {
        if (!profile.offered || profile.apiKey == nullptr) continue;
        const std::string name(profile.credentialName);
        const std::string& key = settings.*profile.apiKey;
        const bool ok = key.empty() ? keyring.Remove(name, why) : keyring.Store(name, key, why);
        if (!ok) return false;
    }
    return true;
}

void RemoveKeysFromKeyring(Keyring& keyring) {
    if (!keyring.Unavailable().empty()) return;
    std::string why;
    for (const auto& profile : ServiceProfiles())
        if (profile.offered && !profile.credentialName.empty())
            keyring.Remove(std::string(profile.credentialName), why);
}

std::string NoKeyExplanation(const ServiceProfile* profile, const Settings& settings, const std::string& settingsPath,
                             const std::string& keyringTrouble, const EnvironmentLookup& environment) {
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
    else if (!keyringTrouble.empty())
        keyringPlace = fmt::format(fmt::runtime(OwnText("ApiKey.KeyringNotReached", language)), keyringTrouble);
    else
        keyringPlace = OwnText("ApiKey.KeyringHasNone", language);
    return fmt::format(fmt::runtime(OwnText("ApiKey.NotFound", language)), Joined(services), Joined(variables),
                       Joined(credentials), credentialPlace, keyringPlace, settingsPath, variables.front(),
                       credentials.front());
}

}  // namespace tv
