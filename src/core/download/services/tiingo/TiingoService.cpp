/*
 * Registers Tiingo with the download services: a profile with CSV URL templates for daily prices
 * and IEX latest quotes, a per-hour and a per-day limit counted by the program itself, and
 * corporate actions read from the daily CSV. It also adds a frame on the Accounts page with two
 * limit boxes, a ticker search, and settings.ini keys. Besides the key and the two limits, those
 * keys hold the hour's request count and the time the counters were saved. The count is written as
 * "0" at exit and reset after an hour.
 */
#include "download/services/tiingo/Tiingo.h"

#include <fmt/format.h>

#include "download/services/AccountSettings.h"
#include "download/services/CorporateActionReaders.h"

namespace tv {
namespace {

// Its daily CSV: "date,close,...,divCash,splitFactor".
std::vector<CorporateAction> TiingoCorporateActions(std::string_view answer) {
    // The three columns are named by title, so they match the daily answer wherever in the line
    // divCash and splitFactor fall.
    return CorporateActionsOfCsv(answer, {.date = "date", .split = "splitFactor", .dividend = "divCash"});
}

// ownCount is set, so the program counts requests itself and checks them against both the
// 50-per-hour and the 1000-per-day limit. No remaining header is read.
const ServiceProfile kProfile = {
    .source = kTiingoSource,
    .offered = true,
    .displayName = "Tiingo",
    .settingValue = "Tiingo",
    .commandLineCode = "tiingo",
    .optionButton = "optTiingo",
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
    .hasPaidPlan = false,
    .needsFullSeries = nullptr,
    .latestFormat = AnswerFormat::Csv,
    .historicalFormat = AnswerFormat::Csv,
    .csvTitles = {"date", "askPrice"},  // daily prices; IEX latest quotes
    .jsonKey = {},
    .usedUpStatus = 0,
    .usedUpWords = {"request allocation", ""},
    .perMinuteLimit = nullptr,
    .perHourLimit = &kTiingoHourLimit,
    .usage = {.ownCount = true, .countWithBlank = true},
    .perDayLimit = &kTiingoDayLimit,
    .corporateActions = TiingoCorporateActions,
};

// Both kinds of answer use the same converter, which tells them apart by request.latestQuotes.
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

// Fourth frame on the Accounts page. It has two limit boxes, the hour box "0" and the day box "1",
// each backed by its own RateLimitKey.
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

// Its keys in settings.ini. The count is of the current hour: the save at
// exit starts a new hour with 0. The time the counters were saved is kept
// under this service's name, as it always has been, for every service.
const ServiceSettingsKey kSettingsKeys[] = {
    {.source = kTiingoSource,
     .block = SettingsBlock::Accounts,
     .order = 2,
     .key = ApiKeySetting<kTiingoSource>("Tiingo API key"),
     .freshOrder = 2},
    {.source = kTiingoSource,
     .block = SettingsBlock::Accounts,
     .order = 6,
     .key = LimitSetting<kTiingoSource, kTiingoHourLimit>(),
     .freshOrder = 5,
     .freshValue = "50"},
    {.source = kTiingoSource,
     .block = SettingsBlock::Accounts,
     .order = 7,
     .key = LimitSetting<kTiingoSource, kTiingoDayLimit>(),
     .freshOrder = 6,
     .freshValue = "1000"},
    {.source = kTiingoSource,
     .block = SettingsBlock::Counters,
     .order = 1,
     .key = {.name = "Tiingo Counter",
             .kind = SettingKind::Number,
             .writers = kSavedAtExit | kAddedAtExit,
             .number = [](Settings& s) -> long& { return s.Account(kTiingoSource).count; },
             .whenMissing = "0",
             .write =
                 [](const SettingsWriteState& state) {
                     // Saves made while the program runs keep the live count, so a count of 37 is
                     // written as "37". Only the save at exit writes "0", whatever the count.
                     return state.atExit ? std::string("0")
                                         : fmt::format("{}", state.settings.Account(kTiingoSource).count);
                 }},
     .freshOrder = 8,
     .freshValue = "0",
     .reset = CountReset::AfterAnHour},
    {.source = kTiingoSource,
     .block = SettingsBlock::Counters,
     .order = 2,
     .key = {.name = "Tiingo Time Counter",
             .kind = SettingKind::Text,
             .writers = kSavedAtExit | kAddedAtExit,
             .text = [](Settings& s) -> std::string& { return s.countersSavedAt; },
             .write = WriteCountersSavedAt},
     .freshOrder = 7},
};

}  // namespace

// Unlike Market Stack, Tiingo passes its search parts, so matches are read from its CSV titles
// ticker, exchange and assettype.
const Service kTiingoService = {kProfile, kConverters, &kTiingoSearch, kAccounts, kSettingsKeys};

}  // namespace tv
