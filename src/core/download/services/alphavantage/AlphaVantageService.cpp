/*
 * Assembles the Alpha Vantage service from its parts: the profile row, the converters, the ticker
 * search, the Accounts page frame and the settings.ini keys, joined in kAlphaVantageService. The
 * profile has no fixed historical template; instead, historicalTemplateByRange and needsFullSeries
 * point to the two functions at the end, which choose between compact and full and between plain
 * and adjusted. One rate-limit key, kAlphaVantageRateLimit, backs the per-minute limit, the
 * Accounts page limit box and a settings key, so all three refer to the same value. Both latest
 * and historical answers go through ConvertAV.
 */
#include "download/services/alphavantage/AlphaVantage.h"

#include "download/services/AccountSettings.h"
#include "download/services/CorporateActionReaders.h"

namespace tv {
namespace {

// Its adjusted daily series: "timestamp,...,dividend_amount,split_coefficient".
std::vector<CorporateAction> AlphaVantageCorporateActions(std::string_view answer) {
    // The adjusted series titles its columns "timestamp", "split_coefficient" and
    // "dividend_amount", so the shared CSV reader is given those titles.
    return CorporateActionsOfCsv(answer,
                                 {.date = "timestamp", .split = "split_coefficient", .dividend = "dividend_amount"});
}

// keyPlaceholder is the same word that appears after "apikey=" in every URL template, so the two
// must change together.
const ServiceProfile kProfile = {
    .source = kAlphaVantageSource,
    .offered = true,
    .displayName = "Alpha Vantage",
    .settingValue = "AlphaV",
    .commandLineCode = "av",
    .optionButton = "optAlphaV",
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
    .hasPaidPlan = true,
    .needsFullSeries = AlphaVantageNeedsFullSeries,
    .latestFormat = AnswerFormat::Csv,
    .historicalFormat = AnswerFormat::Csv,
    .csvTitles = {"timestamp", ""},
    .jsonKey = {},
    .usedUpStatus = 0,
    .usedUpWords = {"requests per day", ""},
    .perMinuteLimit = &kAlphaVantageRateLimit,
    .perHourLimit = nullptr,
    .usage = {.ownCount = true},  // counted for the session only, not stored
    .corporateActions = AlphaVantageCorporateActions,
};

// Its converted text keeps the service's own title line per fund.
const ServiceConverters kConverters = {
    .latest = ConvertAV,
    .historical = ConvertAV,
    .fundHeaderMark = "timestamp,open",
};

// Its frame on the Accounts page of the settings dialog.
const AccountLimitField kLimits[] = {
    {.boxName = "txtRateLimitAV",
     .unitName = "lblUnitAV",
     .limit = &kAlphaVantageRateLimit,
     .fixedValue = nullptr,
     .unit = TextId::RequestsPerDay,
     .paidPlanUnit = TextId::RequestsPerMinute},
};

// The free and paid plan buttons are optFree0 and optFree1; the single limit box shows
// RequestsPerDay as its unit on the free plan and RequestsPerMinute on the paid one.
const AccountFields kAccounts = {
    .position = 0,
    .frameName = "framAPI0",
    .title = "Settings.FrameAlphaVantage",
    .keyBoxName = "txtAPIkeyAV",
    .showKeyName = "cmdShowKeyAV",
    .keySettingName = "Alpha Vantage API Key",
    .keyTip = TextId::AlphaVantageKeyTip,
    .frameTip = TextId::AlphaVantageFrameTip,
    .limits = kLimits,
    .webButtonName = "cmdToTheWebsite0",
    .webButtonText = {.line = TextId::ToAlphaVantageWebsite},
    .freePlanName = "optFree0",
    .paidPlanName = "optFree1",
};

// Its keys in settings.ini. Its count is kept for the session only.
const ServiceSettingsKey kSettingsKeys[] = {
    {.source = kAlphaVantageSource,
     .block = SettingsBlock::Accounts,
     .order = 1,
     .key = ApiKeySetting<kAlphaVantageSource>("Alpha Vantage API Key"),
     .freshOrder = 1},
    {.source = kAlphaVantageSource,
     .block = SettingsBlock::Accounts,
     .order = 8,
     .key = LimitSetting<kAlphaVantageSource, kAlphaVantageRateLimit>(),
     .freshOrder = 9,
     .freshValue = "25"},
    {.source = kAlphaVantageSource,
     .block = SettingsBlock::Accounts,
     .order = 10,
     .key = PaidPlanSetting<kAlphaVantageSource>("Alpha Vantage Paid"),
     .freshOrder = 10,
     .freshValue = "False"},
};

}  // namespace

// The members go in the order of Service's fields, and the search pointer is not null, so this
// service offers a ticker search.
const Service kAlphaVantageService = {kProfile, kConverters, &kAlphaVantageSearch, kAccounts, kSettingsKeys};

// Four templates by two flags: full and paid gives the adjusted full series, and compact and paid
// gives kUrlAvAdjustedCompact.
std::string_view AlphaVantageDailyTemplate(bool full, bool bAlphaVpaid) {
    if (full) return bAlphaVpaid ? kUrlAvAdjustedFull : kUrlAvDailyFull;
    return bAlphaVpaid ? kUrlAvAdjustedCompact : kUrlAvDailyCompact;
}

bool AlphaVantageNeedsFullSeries(long firstDate, long today) {
    // days * 5 / 7 >= 100, in whole numbers: 139 days give 99.3 (compact), 140 exactly 100 (full).
    const long days = today - firstDate;
    // Multiplying instead of dividing avoids rounding; a first date after today gives a negative
    // count and so the compact series.
    return days * 5 >= 700;
}

}  // namespace tv
