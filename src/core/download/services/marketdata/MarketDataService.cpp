#include "download/services/marketdata/MarketData.h"

#include "download/services/AccountSettings.h"

namespace tv {
namespace {

const ServiceProfile kProfile = {
    .source = kMarketDataSource,
    .offered = true,
    .displayName = "Market Data",
    .settingValue = "MarketData",
    .commandLineCode = "mktdata",
    .optionButton = "optMktData",
    .keyPlaceholder = kMktDataKeyPlaceholder,
    .webPage = "https://www.marketdata.app/",
    .paidPlanWebPage = {},
    .keyVariable = "TALLYVANE_MARKETDATA_API_KEY",
    .credentialName = "marketdata-api-key",
    .defaultBase = "https://api.marketdata.app",
    .hostVariable = "TALLYVANE_MARKETDATA_URL",
    .latestTemplate = kUrlMktDataLatest,
    .historicalTemplate = kUrlMktDataHistory,
    .historicalTemplateByRange = nullptr,
    .hasPaidPlan = false,
    .needsFullSeries = nullptr,
    .latestFormat = AnswerFormat::Csv,
    .historicalFormat = AnswerFormat::Csv,
    .csvTitles = {"date", ""},
    .jsonKey = {},
    // Its 402 means one request asked for more than the plan covers, which
    // says nothing about the funds still to come.
    .usedUpStatus = 0,
    .usedUpWords = {"daily request limit", ""},
    .perMinuteLimit = &kMarketDataRateLimit,
    .perHourLimit = nullptr,
    .usage = {.remainingHeader = "x-api-ratelimit-remaining", .reportName = "Market Data Credits"},
    .remainingWindow = AllowanceWindow::Day,  // the credits left of the day
};

const ServiceConverters kConverters = {
    .latest = ConvertMktData,
    .historical = ConvertMktData,
    .fundHeaderMark = ",date,",
};

// Its frame on the Accounts page of the settings dialog.
// Market Data counts its limit per minute, whatever the plan.
const AccountLimitField kLimits[] = {
    {.boxName = "txtRateLimitMarketData",
     .unitName = "lblUnitMarketData",
     .limit = &kMarketDataRateLimit,
     .fixedValue = nullptr,
     .unit = TextId::RequestsPerMinute,
     .paidPlanUnit = {}},
};

const AccountFields kAccounts = {
    .position = 2,
    .frameName = "framAPI2",
    .title = "Settings.FrameMarketData",
    .keyBoxName = "txtAPIkeyMktData",
    .showKeyName = "cmdShowKeyMktData",
    .keySettingName = "Market Data API key",
    .keyTip = {},
    .frameTip = {},
    .limits = kLimits,
    .webButtonName = "cmdToTheWebsite2",
    .webButtonText = {.line = TextId::ToMarketDataWebsite},
    .freePlanName = nullptr,
    .paidPlanName = nullptr,
};

// Its keys in settings.ini: the credits left of the day are written as the
// header's value; a whole header line still held keeps only its value.
const ServiceSettingsKey kSettingsKeys[] = {
    {.source = kMarketDataSource,
     .block = SettingsBlock::Accounts,
     .order = 3,
     .key = ApiKeySetting<kMarketDataSource>("Market Data API key"),
     .freshOrder = 3},
    {.source = kMarketDataSource,
     .block = SettingsBlock::Accounts,
     .order = 9,
     .key = LimitSetting<kMarketDataSource, kMarketDataRateLimit>(),
     .freshOrder = 11,
     .freshValue = "100"},
    {.source = kMarketDataSource,
     .block = SettingsBlock::Accounts,
     .order = 12,
     .key = {.name = "Market Data Credits",
             .kind = SettingKind::Special,
             .writers = kOwnedByDialog | kSavedAtExit | kAddedAtExit,
             .text = [](Settings& s) -> std::string& { return s.Account(kMarketDataSource).remaining; },
             .whenMissing = "100",
             .read =
                 [](const std::optional<std::string>& value, SettingsReadState& state) {
                     state.settings.Account(kMarketDataSource).remaining = value.value_or("100");
                 },
             .write =
                 [](const SettingsWriteState& state) {
                     const std::string& credits = state.settings.Account(kMarketDataSource).remaining;
                     const auto colon = credits.find(':');
                     return colon == std::string::npos ? credits : credits.substr(colon + 1);
                 }},
     .freshOrder = 12,
     .freshValue = "100"},
};

}  // namespace

const Service kMarketDataService = {kProfile, kConverters, nullptr, kAccounts, kSettingsKeys};

}  // namespace tv
