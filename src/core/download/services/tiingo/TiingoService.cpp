#include "download/services/tiingo/Tiingo.h"

namespace tv {
namespace {

const ServiceProfile kProfile = {
    .source = DownloadSource::Tiingo,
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
    .historicalTemplate = kUrlTiingoHistory,
    .historicalTemplateByRange = nullptr,
    .paidPlan = nullptr,
    .needsFullSeries = nullptr,
    .latestFormat = AnswerFormat::Csv,
    .historicalFormat = AnswerFormat::Csv,
    .csvTitles = {"date", "askPrice"},  // daily prices; IEX latest quotes
    .jsonKey = {},
    .usedUpStatus = 0,
    .usedUpWords = {"request allocation", ""},
    .perMinuteLimit = nullptr,
    .perHourLimit = &Settings::lTiingoHourLimit,
    .limitSettingName = "Tiingo Hour Limit",
    .usage = {.counter = &Settings::iTiingoCount, .countWithBlank = true},
    .perDayLimit = &Settings::lTiingoDayLimit,
    .dayLimitSettingName = "Tiingo Day Limit",
};

const ServiceConverters kConverters = {
    .latest = ConvertTiingo,
    .historical = ConvertTiingo,
    .fundHeaderMark = ",date,",
};

// Its frame on the Accounts page of the settings dialog.
const AccountLimitField kLimits[] = {
    {.boxName = "txtRateLimitTiingo0",
     .unitName = "lblUnitTiingo0",
     .limit = &kTiingoHourLimit,
     .fixedValue = nullptr,
     .unit = TextId::RequestsPerHour,
     .paidPlanUnit = {}},
    {.boxName = "txtRateLimitTiingo1",
     .unitName = "lblUnitTiingo1",
     .limit = &kTiingoDayLimit,
     .fixedValue = nullptr,
     .unit = TextId::RequestsPerDay,
     .paidPlanUnit = {}},
};

const AccountFields kAccounts = {
    .position = 4,
    .frameName = "framAPI4",
    .title = "Settings.FrameTiingo",
    .keyBoxName = "txtAPIkeyTiingo",
    .showKeyName = "cmdShowKeyTiingo",
    .keySettingName = "Tiingo API key",
    .keyTip = {},
    .frameTip = {},
    .limits = kLimits,
    .webButtonName = "cmdToTheWebsite1",
    .webButtonText = {.line = TextId::ToTiingoWebsite},
    .freePlanName = nullptr,
    .paidPlanName = nullptr,
};

}  // namespace

const Service kTiingoService = {kProfile, kConverters, &kTiingoSearch, kAccounts};

}  // namespace tv
