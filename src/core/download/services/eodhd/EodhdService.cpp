#include "download/services/eodhd/Eodhd.h"

#include "download/services/AccountSettings.h"
#include "download/services/CorporateActionReaders.h"

namespace tv {
namespace {

const ServiceProfile kProfile = {
    .source = kEodhdSource,
    .offered = true,
    .displayName = "EODHD",
    .settingValue = "EodHd",
    .commandLineCode = "eodhd",
    .optionButton = "optEodHd",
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
    .hasPaidPlan = false,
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
    .usage = {.ownCount = true, .countWithBlank = true},
    .perDayLimit = &kEodHdRateLimit,  // requests per day
    .remainingWindow = AllowanceWindow::Day,
    .sharedLatest = &kEodhdBulkLatest,
    // It names neither splits nor dividends, but its adjusted close moves
    // apart from the close at each one.
    .corporateActions = CorporateActionsOfAdjustedClose,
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

// Its keys in settings.ini. A fresh file has none of them. The count is of
// the day: saved on another day, it starts at 0 again.
const ServiceSettingsKey kSettingsKeys[] = {
    {.source = kEodhdSource,
     .block = SettingsBlock::Accounts,
     .order = 5,
     .key = ApiKeySetting<kEodhdSource>("EODHD API key")},
    {.source = kEodhdSource,
     .block = SettingsBlock::Accounts,
     .order = 11,
     .key = LimitSetting<kEodhdSource, kEodHdRateLimit>()},
    {.source = kEodhdSource,
     .block = SettingsBlock::Counters,
     .order = 4,
     .key = CountSetting<kEodhdSource>("EODHD Used"),
     .reset = CountReset::NewDay},
};

}  // namespace

const Service kEodhdService = {kProfile, kConverters, &kEodhdSearch, kAccounts, kSettingsKeys};

}  // namespace tv
