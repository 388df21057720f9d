#include "download/services/eodhd/Eodhd.h"

namespace tv {
namespace {

const ServiceProfile kProfile = {
    .source = DownloadSource::EodHd,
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
    .historicalTemplate = kUrlEodHdHistory,
    .historicalTemplateByRange = nullptr,
    .paidPlan = nullptr,
    .needsFullSeries = nullptr,
    // Real-time quotes come as CSV or as JSON (the service documents both).
    .latestFormat = AnswerFormat::CsvOrJson,
    .historicalFormat = AnswerFormat::Csv,
    .csvTitles = {"date", "timestamp"},
    .jsonKey = "timestamp",
    .usedUpStatus = 402,  // "Payment Required": the day's requests are used up
    .usedUpWords = {"daily api requests limit", ""},
    .perMinuteLimit = nullptr,
    .perHourLimit = nullptr,
    .limitSettingName = {},
    .usage = {.counter = &Settings::iEodHdCount, .countWithBlank = true},
    .perDayLimit = &Settings::lEodHdRateLimit,  // requests per day
    .dayLimitSettingName = "EODHD Rate Limit",
    .remainingWindow = AllowanceWindow::Day,
    .sharedLatest = &kEodhdBulkLatest,
};

const ServiceConverters kConverters = {
    .latest = ConvertEODHDLive,
    .historical = ConvertEodHdHistory,
    .fundHeaderMark = ",date,",
};

// Its frame on the Accounts page of the settings dialog.
const AccountLimitField kLimits[] = {
    {.boxName = "txtRateLimitEodHd",
     .unitName = "lblUnitEodHd",
     .limit = &kEodHdRateLimit,
     .fixedValue = nullptr,
     .unit = TextId::RequestsPerDay,
     .paidPlanUnit = {}},
};

const AccountFields kAccounts = {
    .position = 1,
    .frameName = "framAPI1",
    .title = "Settings.FrameEodhd",
    .keyBoxName = "txtAPIkeyEodHd",
    .showKeyName = "cmdShowKeyEodHd",
    .keySettingName = "EODHD API key",
    .keyTip = {},
    .frameTip = {},
    .limits = kLimits,
    .webButtonName = "cmdToTheWebsite4",
    .webButtonText = {.own = "Settings.ToEodhdWebsite"},
    .freePlanName = nullptr,
    .paidPlanName = nullptr,
};

}  // namespace

const Service kEodhdService = {kProfile, kConverters, &kEodhdSearch, kAccounts};

}  // namespace tv
