/*
 * Answers questions about the data services by scanning the rows ServiceProfiles() returns, each
 * lookup going through them in table order. The offered flag decides whether a row counts for most
 * lookups, for keys and for the secrets list. Keys, limits and the paid plan come from the account
 * that Settings holds for the row's source. A key supplied from outside the settings is preferred
 * to the one stored in them.
 */
#include "download/ServiceProfiles.h"

#include <algorithm>

#include "base/TextLines.h"

namespace tv {
namespace {

// A lasting empty string, so ApiKeyOf can return a reference for a row without a key; a temporary
// would dangle.
const std::string kNoKey;

}  // namespace

std::vector<const ServiceProfile*> OfferedProfilesByName() {
    std::vector<const ServiceProfile*> offered;
    for (const auto& profile : ServiceProfiles())
        if (profile.offered) offered.push_back(&profile);
    // Sorted by lower-cased name; std::sort is not stable, so two names that differ only in case
    // may come in either order.
    std::sort(offered.begin(), offered.end(), [](const ServiceProfile* a, const ServiceProfile* b) {
        return LowerAscii(a->displayName) < LowerAscii(b->displayName);
    });
    return offered;
}

const ServiceProfile* ProfileOf(DownloadSource source) {
    for (const auto& profile : ServiceProfiles())
        if (profile.source == source) return &profile;
    return nullptr;
}

const ServiceProfile* OfferedProfileOf(DownloadSource source) {
    const ServiceProfile* profile = ProfileOf(source);
    return profile != nullptr && profile->offered ? profile : nullptr;
}

const ServiceProfile* FindProfileByCommandLineCode(std::string_view code) {
    // The input is trimmed and lowered and then compared exactly, so the table's codes must be
    // lower case to be found.
    const std::string wanted = LowerAscii(TrimBlanks(code));
    for (const auto& profile : ServiceProfiles())
        if (profile.commandLineCode == wanted) return &profile;
    return nullptr;
}

const ServiceProfile* FindProfileBySettingValue(std::string_view value) {
    // An empty value finds nothing, even if an offered row's settingValue were empty.
    if (value.empty()) return nullptr;
    for (const auto& profile : ServiceProfiles())
        if (profile.offered && profile.settingValue == value) return &profile;
    return nullptr;
}

bool SelectSourceBySettingValue(std::string_view value, DownloadRequest& request) {
    const ServiceProfile* profile = FindProfileBySettingValue(value);
    if (profile == nullptr) return false;
    request.source = profile->source;
    return true;
}

std::string_view RememberedSettingValue(DownloadSource source) {
    if (const ServiceProfile* profile = OfferedProfileOf(source)) return profile->settingValue;
    // Falls back to the first row of the table, which therefore must not be empty.
    return ServiceProfiles().front().settingValue;
}

const std::string& ApiKeyOf(const ServiceProfile& profile, const Settings& settings) {
    if (!profile.offered) return kNoKey;
    // A key from the environment or a systemd credential comes first.
    const auto outside = settings.apiKeysFromOutside.find(profile.credentialName);
    // An outside entry that exists but is empty does not count; the key stored in the settings is
    // used instead.
    if (outside != settings.apiKeysFromOutside.end() && !outside->second.empty()) return outside->second;
    return settings.Account(profile.source).apiKey;
}

long LimitOf(const ServiceProfile& profile, const RateLimitKey* limit, const Settings& settings) {
    // A null limit gives 0 without reading the account.
    return limit == nullptr ? 0 : settings.Account(profile.source).Limit(limit->name);
}

bool HasPaidPlan(const ServiceProfile& profile, const Settings& settings) {
    return profile.hasPaidPlan && settings.Account(profile.source).paidPlan;
}

bool AnyApiKey(const Settings& settings) {
    for (const auto& profile : ServiceProfiles())
        if (profile.offered && !ApiKeyOf(profile, settings).empty()) return true;
    return false;
}

std::vector<std::string> SettingsSecrets(const Settings& settings) {
    std::vector<std::string> secrets;
    // Empty keys and an empty password are included as they are, and a key may appear twice when
    // it is both stored and given from outside.
    for (const auto& profile : ServiceProfiles())
        if (profile.offered) secrets.push_back(settings.Account(profile.source).apiKey);
    for (const auto& [name, key] : settings.apiKeysFromOutside) secrets.push_back(key);
    secrets.push_back(settings.strPassword);
    return secrets;
}

std::vector<CorporateAction> CorporateActionsIn(DownloadSource source, std::string_view answer) {
    const ServiceProfile* profile = ProfileOf(source);
    // A source without a row, or a row without a parser, yields no corporate actions.
    if (profile == nullptr || profile->corporateActions == nullptr) return {};
    return profile->corporateActions(answer);
}

AnswerFormat AnswerFormatOf(const ServiceProfile& profile, bool latestQuotes) {
    return latestQuotes ? profile.latestFormat : profile.historicalFormat;
}

bool ExpectsCsv(const ServiceProfile& profile, bool latestQuotes) {
    // CsvOrJson is not counted as CSV, so only a row that answers in CSV alone gives true.
    return AnswerFormatOf(profile, latestQuotes) == AnswerFormat::Csv;
}

}  // namespace tv
