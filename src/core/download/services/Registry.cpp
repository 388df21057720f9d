#include "download/services/Registry.h"

#include <vector>

#include "download/services/alphavantage/AlphaVantage.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/tiingo/Tiingo.h"

namespace tv {
namespace {

// One line per service, in the order the program tests the sources.
// clang-format off
const Service* const kServices[] = {
    &kAlphaVantageService,
    &kTiingoService,
    &kMarketDataService,
    &kMarketstackService,
    &kEodhdService,
};
// clang-format on

// The one a fresh settings file chooses.
const Service& kFreshSource = kTiingoService;

// Known, not offered: its command-line code and option button keep their
// meaning, nothing else.
const ServiceProfile kKnownNotOffered[] = {
    {.source = kMarketWatchSource,
     .offered = false,
     .displayName = "MarketWatch",
     .settingValue = {},
     .commandLineCode = "mktwatch",
     .optionButton = "optMktWatch",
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
     .hasPaidPlan = false,
     .needsFullSeries = nullptr,
     .latestFormat = AnswerFormat::Csv,
     .historicalFormat = AnswerFormat::Csv,
     .csvTitles = {"", ""},
     .jsonKey = {},
     .usedUpStatus = 0,
     .usedUpWords = {"", ""},
     .perMinuteLimit = nullptr,
     .perHourLimit = nullptr,
     .usage = {}},
};

}  // namespace

std::span<const Service* const> RegisteredServices() { return kServices; }

std::span<const ServiceProfile> KnownNotOfferedProfiles() { return kKnownNotOffered; }

// The profile rows the download layer reads: the registered services, then
// the known ones that are not offered.
std::span<const ServiceProfile> ServiceProfiles() {
    static const std::vector<ServiceProfile> rows = [] {
        std::vector<ServiceProfile> all;
        for (const Service* service : kServices) all.push_back(service->profile);
        for (const ServiceProfile& profile : kKnownNotOffered) all.push_back(profile);
        return all;
    }();
    return rows;
}

// The services' keys in settings.ini, read by the settings-key table.
std::span<const ServiceSettingsKey> ServiceSettingsKeys() {
    static const std::vector<ServiceSettingsKey> rows = [] {
        std::vector<ServiceSettingsKey> all;
        for (const Service* service : kServices)
            all.insert(all.end(), service->settingsKeys.begin(), service->settingsKeys.end());
        return all;
    }();
    return rows;
}

std::string_view FreshSourceSetting() { return kFreshSource.profile.settingValue; }

const ServiceConverters* ConvertersOf(DownloadSource source) {
    for (const Service* service : kServices)
        if (service->profile.source == source) return &service->converters;
    return nullptr;
}

}  // namespace tv
