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

}  // namespace

const Service kTiingoService = {kProfile, kConverters, &kTiingoSearch};

}  // namespace tv
