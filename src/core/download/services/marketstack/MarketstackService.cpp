/*
 * Registers Market Stack with the download services: a profile with its JSON URL templates,
 * allowance header and used-up words, two converters, a frame on the Accounts page, and its
 * settings.ini keys. The requests left of the month live in the account's remaining text. That
 * text is filled from the "x-quota-remaining" header, read from the "Market Stack Used" key and
 * saved under it at exit. No ticker search is given, so the Service holds nullptr in its place.
 */
#include "download/services/marketstack/Marketstack.h"

#include "download/services/AccountSettings.h"
#include "download/services/CorporateActionReaders.h"

namespace tv {
namespace {

// Both kinds of answer are JSON with their bars under "data", and corporate actions are taken from
// those same JSON bars. The window is Month, so the header's count is read as what is left of the
// month.
const ServiceProfile kProfile = {
    .source = kMarketstackSource,
    .offered = true,
    .displayName = "Market Stack",
    .settingValue = "MarketStack",
    .commandLineCode = "mktstack",
    .optionButton = "optMktStack",
    .keyPlaceholder = kMktStackKeyPlaceholder,
    .webPage = "https://marketstack.com/",
    .paidPlanWebPage = {},
    .keyVariable = "TALLYVANE_MARKETSTACK_API_KEY",
    .credentialName = "marketstack-api-key",
    .defaultBase = "https://api.marketstack.com",
    .hostVariable = "TALLYVANE_MARKETSTACK_URL",
    .latestTemplate = kUrlMktStackLatest,
    .historicalTemplate = kUrlMktStackHistory,
    .historicalTemplateByRange = nullptr,
    .hasPaidPlan = false,
    .needsFullSeries = nullptr,
    .latestFormat = AnswerFormat::Json,
    .historicalFormat = AnswerFormat::Json,
    .csvTitles = {"", ""},
    .jsonKey = "data",
    .usedUpStatus = 0,
    .usedUpWords = {"usage_limit_reached", "monthly usage limit"},
    .perMinuteLimit = nullptr,
    .perHourLimit = nullptr,
    .usage = {.remainingHeader = "x-quota-remaining", .trimRemaining = true, .reportName = "Market Stack Used"},
    .remainingWindow = AllowanceWindow::Month,   // the requests left of the month
    .corporateActions = CorporateActionsOfJson,  // split_factor and dividend
};

// Two converters are needed because the latest URL asks for up to 16 intraday bars of 30 minutes,
// of which one line per fund is kept, while the historical URL asks for up to 1000 daily bars, all
// of which are kept.
const ServiceConverters kConverters = {
    .latest = ConvertMktStackToday,
    .historical = ConvertMktStackFromJson,
    .fundHeaderMark = ",date,",
};

// Its frame on the Accounts page of the settings dialog.
// The monthly allowance is only shown; the service reports what is left.
const AccountLimitField kLimits[] = {
    {.boxName = "txtRateLimitMarketStack",
     .unitName = "lblUnitMarketStack",
     .limit = nullptr,
     .fixedValue = "100",
     .unit = TextId::RequestsPerMonth,
     .paidPlanUnit = {}},
};

// Third frame on the Accounts page. Its one limit box shows the fixed "100" per month instead of a
// stored limit, which is why kSettingsKeys holds no limit key for this service.
const AccountFields kAccounts = {
    .position = 3,
    .frameName = "framAPI3",
    .title = "Settings.FrameMarketStack",
    .keyBoxName = "txtAPIkeyMktStack",
    .showKeyName = "cmdShowKeyMktStack",
    .keySettingName = "Market Stack API key",
    .keyTip = {},
    .frameTip = {},
    .limits = kLimits,
    .webButtonName = "cmdToTheWebsite3",
    .webButtonText = {.line = TextId::ToMarketStackWebsite},
    .freePlanName = nullptr,
    .paidPlanName = nullptr,
};

// Its keys in settings.ini: the requests left of the month, as the service
// last reported them; an empty value or "0" reads as 0, a missing one as 100.
const ServiceSettingsKey kSettingsKeys[] = {
    {.source = kMarketstackSource,
     .block = SettingsBlock::Accounts,
     .order = 4,
     .key = ApiKeySetting<kMarketstackSource>("Market Stack API key"),
     .freshOrder = 4},
    {.source = kMarketstackSource,
     .block = SettingsBlock::Counters,
     .order = 3,
     .key = {.name = "Market Stack Used",
             .kind = SettingKind::Special,
             .writers = kSavedAtExit | kAddedAtExit,
             .text = [](Settings& s) -> std::string& { return s.Account(kMarketstackSource).remaining; },
             .whenMissing = "100",
             .read =
                 [](const std::optional<std::string>& value, SettingsReadState& state) {
                     // Three cases are kept apart: a file without the key gives "100", an empty
                     // value or "0" gives "0", and any other text is kept as written, so "87"
                     // stays "87". A fresh file is written with "0", not with the 100 that a
                     // missing key reads as.
                     std::string& remaining = state.settings.Account(kMarketstackSource).remaining;
                     if (!value)
                         remaining = "100";
                     else
                         remaining = (value->empty() || *value == "0") ? "0" : *value;
                 }},
     .freshOrder = 13,
     .freshValue = "0"},
};

}  // namespace

// No search parts are passed, so this service offers no ticker search.
const Service kMarketstackService = {kProfile, kConverters, nullptr, kAccounts, kSettingsKeys};

}  // namespace tv
