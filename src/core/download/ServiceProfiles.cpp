#include "download/ServiceProfiles.h"

#include <algorithm>

#include "base/TextLines.h"
#include "download/UrlTemplates.h"

namespace tv {
namespace {

using F = AnswerFormat;

// Market Data and Market Stack report what is left of the allowance in a
// header; the program counts its own requests to the others.
const ServiceProfile kProfiles[] = {
    {.source = DownloadSource::AlphaVantage,
     .offered = true,
     .displayName = "Alpha Vantage",
     .settingValue = "AlphaV",
     .commandLineCode = "av",
     .optionButton = "optAlphaV",
     .apiKey = &Settings::sAvAPIkey,
     .keyPlaceholder = kAvKeyPlaceholder,
     .webPage = "https://www.alphavantage.co/",
     .paidPlanWebPage = "https://www.alphavantage.co/premium/",
     .keyVariable = "TALLYVANE_ALPHAVANTAGE_API_KEY",
     .credentialName = "alphavantage-api-key",
     .defaultBase = "https://www.alphavantage.co",
     .hostVariable = "TALLYVANE_ALPHAVANTAGE_URL",
     .latestTemplate = kUrlAvLatest,
     .historicalTemplate = {},
     .historicalTemplateByRange = AlphaVantageDailyTemplate,
     .latestFormat = F::Csv,
     .historicalFormat = F::Csv,
     .csvTitles = {"timestamp", ""},
     .jsonKey = {},
     .usedUpStatus = 0,
     .usedUpWords = {"requests per day", ""},
     .perMinuteLimit = &Settings::lAlphaVantageRateLimit,
     .perHourLimit = nullptr,
     .limitSettingName = "Alpha Vantage Rate Limit",
     .usage = {.counter = &Settings::iAvCount}},
    {.source = DownloadSource::Tiingo,
     .offered = true,
     .displayName = "Tiingo",
     .settingValue = "Tiingo",
     .commandLineCode = "tiingo",
     .optionButton = "optTiingo",
     .apiKey = &Settings::sTiingoAPIkey,
     .keyPlaceholder = kTiingoKeyPlaceholder,
     .webPage = "https://www.tiingo.com/",
     .paidPlanWebPage = {},
     .keyVariable = "TALLYVANE_TIINGO_API_KEY",
     .credentialName = "tiingo-api-key",
     .defaultBase = "https://api.tiingo.com",
     .hostVariable = "TALLYVANE_TIINGO_URL",
     .latestTemplate = kUrlTiingoLatest,
     .historicalTemplate = kUrlTiingoHist,
     .historicalTemplateByRange = nullptr,
     .latestFormat = F::Csv,
     .historicalFormat = F::Csv,
     .csvTitles = {"date", "askPrice"},  // daily prices; IEX latest quotes
     .jsonKey = {},
     .usedUpStatus = 0,
     .usedUpWords = {"request allocation", ""},
     .perMinuteLimit = nullptr,
     .perHourLimit = &Settings::lTiingoHourLimit,
     .limitSettingName = "Tiingo Hour Limit",
     .usage = {.counter = &Settings::iTiingoCount, .countWithBlank = true}},
    {.source = DownloadSource::MarketData,
     .offered = true,
     .displayName = "Market Data",
     .settingValue = "MarketData",
     .commandLineCode = "mktdata",
     .optionButton = "optMktData",
     .apiKey = &Settings::sMktDataAPIkey,
     .keyPlaceholder = kMktDataKeyPlaceholder,
     .webPage = "https://www.marketdata.app/",
     .paidPlanWebPage = {},
     .keyVariable = "TALLYVANE_MARKETDATA_API_KEY",
     .credentialName = "marketdata-api-key",
     .defaultBase = "https://api.marketdata.app",
     .hostVariable = "TALLYVANE_MARKETDATA_URL",
     .latestTemplate = kUrlMktDataLatest,
     .historicalTemplate = kUrlMktDataHist,
     .historicalTemplateByRange = nullptr,
     .latestFormat = F::Csv,
     .historicalFormat = F::Csv,
     .csvTitles = {"date", ""},
     .jsonKey = {},
     // Its 402 means one request asked for more than the plan covers, which
     // says nothing about the funds still to come.
     .usedUpStatus = 0,
     .usedUpWords = {"daily request limit", ""},
     .perMinuteLimit = &Settings::lMarketDataRateLimit,
     .perHourLimit = nullptr,
     .limitSettingName = "Market Data Rate Limit",
     .usage = {.remainingHeader = "x-api-ratelimit-remaining",
               .remaining = &Settings::sMktDataRateLimitRemaining,
               .reportName = "Market Data Credits"}},
    {.source = DownloadSource::MarketStack,
     .offered = true,
     .displayName = "Market Stack",
     .settingValue = "MarketStack",
     .commandLineCode = "mktstack",
     .optionButton = "optMktStack",
     .apiKey = &Settings::sMktStackAPIkey,
     .keyPlaceholder = kMktStackKeyPlaceholder,
     .webPage = "https://marketstack.com/",
     .paidPlanWebPage = {},
     .keyVariable = "TALLYVANE_MARKETSTACK_API_KEY",
     .credentialName = "marketstack-api-key",
     .defaultBase = "https://api.marketstack.com",
     .hostVariable = "TALLYVANE_MARKETSTACK_URL",
     .latestTemplate = kUrlMktStackLatest,
     .historicalTemplate = kUrlMktStackHist,
     .historicalTemplateByRange = nullptr,
     .latestFormat = F::Json,
     .historicalFormat = F::Json,
     .csvTitles = {"", ""},
     .jsonKey = "data",
     .usedUpStatus = 0,
     .usedUpWords = {"usage_limit_reached", "monthly usage limit"},
     .perMinuteLimit = nullptr,
     .perHourLimit = nullptr,
     .limitSettingName = {},
     .usage = {.remainingHeader = "x-quota-remaining",
               .remaining = &Settings::sMktStackRemaining,
               .trimRemaining = true,
               .reportName = "Market Stack Used"}},
    {.source = DownloadSource::EodHd,
     .offered = true,
     .displayName = "EODHD",
     .settingValue = "EodHd",
     .commandLineCode = "eodhd",
     .optionButton = "optEodHd",
     .apiKey = &Settings::sEodHdAPIkey,
     .keyPlaceholder = kEodHdKeyPlaceholder,
     .webPage = "https://eodhd.com/",
     .paidPlanWebPage = {},
     .keyVariable = "TALLYVANE_EODHD_API_KEY",
     .credentialName = "eodhd-api-key",
     .defaultBase = "https://eodhd.com",
     .hostVariable = "TALLYVANE_EODHD_URL",
     .latestTemplate = kUrlEodHdLatest,
     .historicalTemplate = kUrlEodHdHist,
     .historicalTemplateByRange = nullptr,
     // Real-time quotes come as CSV or as JSON (the service documents both).
     .latestFormat = F::CsvOrJson,
     .historicalFormat = F::Csv,
     .csvTitles = {"date", "timestamp"},
     .jsonKey = "timestamp",
     .usedUpStatus = 402,  // "Payment Required": the day's requests are used up
     .usedUpWords = {"daily api requests limit", ""},
     .perMinuteLimit = nullptr,
     .perHourLimit = nullptr,
     .limitSettingName = {},
     .usage = {.counter = &Settings::iEodHdCount, .countWithBlank = true}},
    {.source = DownloadSource::MarketWatch,
     .offered = false,
     .displayName = "MarketWatch",
     .settingValue = {},
     .commandLineCode = "mktwatch",
     .optionButton = "optMktWatch",
     .apiKey = nullptr,
     .keyPlaceholder = {},
     .webPage = {},
     .paidPlanWebPage = {},
     .keyVariable = {},
     .credentialName = {},
     .defaultBase = {},
     .hostVariable = {},
     .latestTemplate = {},
     .historicalTemplate = {},
     .historicalTemplateByRange = nullptr,
     .latestFormat = F::Csv,
     .historicalFormat = F::Csv,
     .csvTitles = {"", ""},
     .jsonKey = {},
     .usedUpStatus = 0,
     .usedUpWords = {"", ""},
     .perMinuteLimit = nullptr,
     .perHourLimit = nullptr,
     .limitSettingName = {},
     .usage = {}},
};

const std::string kNoKey;

}  // namespace

std::span<const ServiceProfile> ServiceProfiles() { return kProfiles; }

std::vector<const ServiceProfile*> OfferedProfilesByName() {
    std::vector<const ServiceProfile*> offered;
    for (const auto& profile : kProfiles)
        if (profile.offered) offered.push_back(&profile);
    std::sort(offered.begin(), offered.end(), [](const ServiceProfile* a, const ServiceProfile* b) {
        return LowerAscii(a->displayName) < LowerAscii(b->displayName);
    });
    return offered;
}

const ServiceProfile* ProfileOf(DownloadSource source) {
    for (const auto& profile : kProfiles)
        if (profile.source == source) return &profile;
    return nullptr;
}

const ServiceProfile* OfferedProfileOf(DownloadSource source) {
    const ServiceProfile* profile = ProfileOf(source);
    return profile != nullptr && profile->offered ? profile : nullptr;
}

const ServiceProfile* FindProfileByCommandLineCode(std::string_view code) {
    const std::string wanted = LowerAscii(TrimBlanks(code));
    for (const auto& profile : kProfiles)
        if (profile.commandLineCode == wanted) return &profile;
    return nullptr;
}

const ServiceProfile* FindProfileBySettingValue(std::string_view value) {
    if (value.empty()) return nullptr;
    for (const auto& profile : kProfiles)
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
    return kProfiles[0].settingValue;
}

const std::string& ApiKeyOf(const ServiceProfile& profile, const Settings& settings) {
    if (profile.apiKey == nullptr) return kNoKey;
    // A key from the environment or a systemd credential comes first.
    const auto outside = settings.apiKeysFromOutside.find(profile.credentialName);
    if (outside != settings.apiKeysFromOutside.end() && !outside->second.empty()) return outside->second;
    return settings.*profile.apiKey;
}

bool AnyApiKey(const Settings& settings) {
    for (const auto& profile : kProfiles)
        if (profile.offered && !ApiKeyOf(profile, settings).empty()) return true;
    return false;
}

std::vector<std::string> SettingsSecrets(const Settings& settings) {
    std::vector<std::string> secrets;
    for (const auto& profile : kProfiles)
        if (profile.apiKey != nullptr) secrets.push_back(settings.*profile.apiKey);
    for (const auto& [name, key] : settings.apiKeysFromOutside) secrets.push_back(key);
    secrets.push_back(settings.strPassword);
    return secrets;
}

AnswerFormat AnswerFormatOf(const ServiceProfile& profile, bool latestQuotes) {
    return latestQuotes ? profile.latestFormat : profile.historicalFormat;
}

bool ExpectsCsv(const ServiceProfile& profile, bool latestQuotes) {
    return AnswerFormatOf(profile, latestQuotes) == AnswerFormat::Csv;
}

}  // namespace tv
