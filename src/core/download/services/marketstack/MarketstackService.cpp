#include "download/services/marketstack/Marketstack.h"

namespace tv {
namespace {

const ServiceProfile kProfile = {
    .source = DownloadSource::MarketStack,
    .offered = true,
    .displayName = "Market Stack",
    .settingValue = "MarketStack",
    .commandLineCode = "mktstack",
    .optionButton = "optMktStack",
    .apiKey = &Settings::sMktStackAPIkey,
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
    .paidPlan = nullptr,
    .needsFullSeries = nullptr,
    .latestFormat = AnswerFormat::Json,
    .historicalFormat = AnswerFormat::Json,
    .csvTitles = {"", ""},
    .jsonKey = "data",
    .usedUpStatus = 0,
    .usedUpWords = {"usage_limit_reached", "monthly usage limit"},
    .perMinuteLimit = nullptr,
    .perHourLimit = nullptr,
    .limitSettingName = {},
    .usage = {.remainingHeader = "x-quota-remaining",
              .remaining = &Settings::sMktStackRemaining,
              .trimRemaining = true,
              .reportName = "Market Stack Used"},
    .remainingWindow = AllowanceWindow::Month,  // the requests left of the month
};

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

}  // namespace

const Service kMarketstackService = {kProfile, kConverters, nullptr, kAccounts};

}  // namespace tv
