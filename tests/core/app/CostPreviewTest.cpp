// The cost preview the main window shows before GO, made from the run's own
// plan: the requests, what is left of each allowance, and whether the run
// fits, in both languages.

#include "app/CostPreview.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

#include "download/UrlTemplates.h"

namespace tv {
namespace {

// Three funds, so a whole-list run makes three requests; with bList false, fundSelectorIndex picks
// the single fund.
const std::vector<std::string> kList = {"AAPL,Apple Inc", "MSFT,Microsoft Corp", "IBM,IBM"};

// Builds a latest-quotes plan for one source from already adjusted settings. The settings are
// applied before ChooseUrlTemplates so the templates follow them. MakeRunPlan's result is
// dereferenced, so every case must plan successfully.
RunPlan PlanOf(DownloadSource source, const Settings& settings, bool wholeList = true) {
    DownloadRequest request;
    request.source = source;
    request.latestQuotes = true;
    request.historical = false;
    request.bList = wholeList;
    request.fundSelectorItems = kList;
    request.fundSelectorIndex = 1;
    for (const auto& line : kList) request.listText += line + "\r\n";
    // Start and end are the same day, since only the latest quotes are asked for.
    request.lStartDate = request.lEndDate = 45359;
    ChooseUrlTemplates(settings, request);
    ServiceBases bases;
    return *MakeRunPlan(RunRequestOf(request), settings, bases);
}

// set changes the default settings before planning; english and dutch are the expected preview
// texts for "English" and "Nederlands".
struct PreviewCase {
    const char* name;
    DownloadSource source;
    void (*set)(Settings&);
    bool wholeList;
    const char* english;
    const char* dutch;
};

TEST(CostPreview, SaysWhatTheRunCostsAndWhatIsLeft) {
    constexpr DownloadSource Tiingo = kTiingoSource, AlphaVantage = kAlphaVantageSource, MarketData = kMarketDataSource,
                             MarketStack = kMarketstackSource, EodHd = kEodhdSource;
    // Tiingo's untouched allowances show as 50 an hour and 1000 a day, and a count of 6 takes 6
    // off both. An hour allowance below the request count makes the run wait rather than refuse.
    // Market Stack's figure is read from the reported text, and an unreadable "?" leaves only the
    // service name. Alpha Vantage shows only its per-minute limit.
    const PreviewCase cases[] = {
        {"counted hour and day", Tiingo, [](Settings& s) { s.Account(kTiingoSource).count = 6; }, true,
         "3 requests; Tiingo: 44 left this hour, 994 today", "3 verzoeken; Tiingo: nog 44 dit uur, 994 vandaag"},
        {"one fund", Tiingo, [](Settings&) {}, false, "1 request; Tiingo: 50 left this hour, 1000 today",
         "1 verzoek; Tiingo: nog 50 dit uur, 1000 vandaag"},
        {"the hour is short: the run waits", Tiingo,
         [](Settings& s) { s.Account(kTiingoSource).Limit(kTiingoHourLimit.name) = 2; }, true,
         "3 requests; Tiingo: 2 left this hour, then the run waits, 1000 today",
         "3 verzoeken; Tiingo: nog 2 dit uur, daarna wacht de download, 1000 vandaag"},
        {"the day does not fit", EodHd,
         [](Settings& s) {
             // A limit of 20 minus 18 counted leaves 2, fewer than the 3 requests, so the run does
             // not fit.
             s.Account(kEodhdSource).Limit(kEodHdRateLimit.name) = 20;
             s.Account(kEodhdSource).count = 18;
         },
         true, "3 requests; EODHD: does not fit: 2 left today", "3 verzoeken; EODHD: past niet: nog 2 vandaag"},
        {"the day just fits", EodHd,
         [](Settings& s) {
             s.Account(kEodhdSource).Limit(kEodHdRateLimit.name) = 20;
             // 20 minus 17 leaves exactly 3, which is enough for the 3 requests.
             s.Account(kEodhdSource).count = 17;
         },
         true, "3 requests; EODHD: 3 left today", "3 verzoeken; EODHD: nog 3 vandaag"},
        {"reported month", MarketStack,
         [](Settings& s) { s.Account(kMarketstackSource).remaining = "x-quota-remaining: 40"; }, true,
         "3 requests; Market Stack: 40 left this month", "3 verzoeken; Market Stack: nog 40 deze maand"},
        {"reported day used up", MarketData,
         [](Settings& s) {
             s.Account(kMarketDataSource).Limit(kMarketDataRateLimit.name) = 100;
             // The reported remaining figure of 0 is what the preview shows, not the limit of 100.
             s.Account(kMarketDataSource).remaining = "0";
         },
         true, "3 requests; Market Data: does not fit: 0 left today",
         "3 verzoeken; Market Data: past niet: nog 0 vandaag"},
        {"per minute only", AlphaVantage,
         [](Settings& s) { s.Account(kAlphaVantageSource).Limit(kAlphaVantageRateLimit.name) = 5; }, true,
         "3 requests; Alpha Vantage: at most 5 a minute", "3 verzoeken; Alpha Vantage: hoogstens 5 per minuut"},
        {"remaining figure unreadable", MarketStack, [](Settings& s) { s.Account(kMarketstackSource).remaining = "?"; },
         true, "3 requests; Market Stack", "3 verzoeken; Market Stack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        // Every case starts from default Settings, so no case's changes reach the next.
        c.set(settings);
        const RunPlan plan = PlanOf(c.source, settings, c.wholeList);
        // The same plan must give matching texts in both languages.
        EXPECT_EQ(CostPreviewText(plan, "English"), c.english);
        EXPECT_EQ(CostPreviewText(plan, "Nederlands"), c.dutch);
    }
}

}  // namespace
}  // namespace tv
