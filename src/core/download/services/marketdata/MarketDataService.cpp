#include "download/services/marketdata/MarketData.h"

namespace tv {
namespace {

const ServiceProfile kProfile = {
    .source = DownloadSource::MarketData,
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
    .historicalTemplate = kUrlMktDataHistory,
    .historicalTemplateByRange = nullptr,
    .paidPlan = nullptr,
    .needsFullSeries = nullptr,
    .latestFormat = AnswerFormat::Csv,
    .historicalFormat = AnswerFormat::Csv,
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
              .reportName = "Market Data Credits"},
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

}  // namespace

const Service kMarketDataService = {kProfile, kConverters, nullptr, kAccounts};

}  // namespace tv
