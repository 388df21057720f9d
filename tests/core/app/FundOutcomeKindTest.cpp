// What a fund's answer comes to in the run report, as a person can act on
// it, for the answers the services give (as recorded and as servicesim
// imitates them): quotes, nothing in the range, a code the service does not
// know, a failing service, a refused key, plan or allowance, a Stop.

#include <gtest/gtest.h>

#include "app/RunDownload.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/ServiceProfiles.h"
#include "report/RunReport.h"

namespace tv {
namespace {

// One answer as recorded or imitated: HTTP status, body, transport error text and whether the
// transfer was aborted, with the outcome it must get. By default there is no error text and no
// abort.
struct AnswerCase {
    const char* name;
    DownloadSource source;
    long status;
    const char* body;
    FundResult expected;
    const char* error = "";
    bool aborted = false;
};

// Follows the run's two steps. JudgeAnswer, with the answer format from the source's offered
// profile, decides whether the answer is usable, which counts as Written. Otherwise
// OutcomeOfUnusableAnswer sorts it. The profile is dereferenced, so every source used must have an
// offered profile.
FundResult OutcomeOf(const AnswerCase& c) {
    FetchResult result;
    result.status = c.status;
    result.body = c.body;
    result.error = c.error;
    result.aborted = c.aborted;
    const ServiceProfile* profile = OfferedProfileOf(c.source);
    if (JudgeAnswer(result, AnswerFormatOf(*profile, false), c.source).usable) return FundResult::Written;
    return OutcomeOfUnusableAnswer(result, c.source);
}

TEST(FundOutcomeKind, EveryKindOfAnswerGetsTheOutcomeAPersonCanActOn) {
    constexpr DownloadSource Tiingo = kTiingoSource, AlphaVantage = kAlphaVantageSource, MarketData = kMarketDataSource,
                             MarketStack = kMarketstackSource, EodHd = kEodhdSource;
    // The status alone does not decide. A 429 is a ServiceError when the body only says "Too Many
    // Requests", but Refused when it says the hourly allocation is used up. Alpha Vantage answers
    // 200 for an unknown code, a premium endpoint and a used-up allowance, so only the body tells
    // them apart. A 404 is NoData for Tiingo, Market Data and EODHD, while a 502 web page is a
    // ServiceError.
    const AnswerCase cases[] = {
        // Quotes.
        {"tiingo data", Tiingo, 200,
         "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n"
         "2024-03-04,1,1,1,1,100,1,1,1,1,100,0.0,1.0\n",
         FundResult::Written},
        {"eodhd data", EodHd, 200, "Date,Open,High,Low,Close,Adjusted_close,Volume\n2024-03-04,1,1,1,1,1,100\n",
         FundResult::Written},
        // Nothing in the range.
        {"tiingo empty", Tiingo, 200, "[]", FundResult::NoData},
        {"marketstack empty", MarketStack, 200,
         R"({"pagination":{"limit":100,"offset":0,"count":0,"total":0},"data":[]})", FundResult::NoData},
        {"marketdata empty", MarketData, 404, R"({"s":"no_data","nextTime":null,"prevTime":1709236800})",
         FundResult::NoData},
        // A code the service does not know.
        {"tiingo unknown", Tiingo, 404, R"({"detail":"Error: Ticker 'UNKNOWNX' not found"})", FundResult::NoData},
        {"alpha vantage unknown", AlphaVantage, 200,
         "{\n    \"Error Message\": \"Invalid API call. Please retry or visit the documentation "
         "(https://www.alphavantage.co/documentation/) for TIME_SERIES_DAILY.\"\n}",
         FundResult::NoData},
        {"marketdata unknown", MarketData, 404, R"({"s":"no_data"})", FundResult::NoData},
        {"marketstack unknown", MarketStack, 422,
         R"({"error":{"code":"no_valid_symbols_provided","message":"At least one valid symbol must be provided."}})",
         FundResult::NoData},
        {"eodhd unknown", EodHd, 404, "Ticker Not Found.", FundResult::NoData},
        // The service failed: worth trying again.
        {"http 500", Tiingo, 500, "Internal Server Error", FundResult::ServiceError},
        {"http 503", MarketData, 503, "Service Unavailable", FundResult::ServiceError},
        {"too many requests, once more later", Tiingo, 429, "Too Many Requests", FundResult::ServiceError},
        {"no answer", EodHd, 0, "", FundResult::ServiceError, "Connection reset by peer"},
        {"web page", Tiingo, 502, "<html><body>Bad gateway</body></html>", FundResult::ServiceError},
        // Refused: the key, the plan or the allowance.
        {"tiingo bad key", Tiingo, 401, R"({"detail":"Invalid token."})", FundResult::Refused},
        {"marketdata bad key", MarketData, 401,
         R"({"s":"error","errmsg":"Invalid token. Check the token you sent or sign in to get a new one."})",
         FundResult::Refused},
        {"tiingo plan", Tiingo, 403,
         R"({"detail":"Error: You do not have permission to access this data. Please upgrade your plan."})",
         FundResult::Refused},
        {"marketstack plan", MarketStack, 403,
         R"({"error":{"code":"function_access_restricted","message":"Your current Subscription Plan does not support this API Function."}})",
         FundResult::Refused},
        {"alpha vantage premium", AlphaVantage, 200,
         "{\n    \"Information\": \"Thank you for using Alpha Vantage! This is a premium endpoint.\"\n}",
         FundResult::Refused},
        {"tiingo allowance", Tiingo, 429,
         "Error: You have run over your hourly request allocation. Please upgrade your plan.", FundResult::Refused},
        {"marketstack allowance", MarketStack, 429,
         R"({"error":{"code":"usage_limit_reached","message":"Your monthly usage limit has been reached."}})",
         FundResult::Refused},
        {"eodhd allowance", EodHd, 402, "You exceeded your daily API requests limit.", FundResult::Refused},
        {"alpha vantage allowance", AlphaVantage, 200,
         "{\n    \"Information\": \"We have detected your API key as XYZ and our standard API rate limit is 25 "
         "requests per day.\"\n}",
         FundResult::Refused},
        // Stop broke off the transfer.
        {"stop", Tiingo, 0, "", FundResult::Stopped, "Operation was aborted by an application callback", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Outcomes are compared by name so a failing case prints readable names rather than
        // numbers.
        EXPECT_EQ(FundResultName(OutcomeOf(c)), FundResultName(c.expected));
    }
}

// What is worth another try without changing anything, and what is not.
TEST(FundOutcomeKind, OnlyPassingTroubleIsWorthRetrying) {
    // Retrying is worthwhile only where the request itself was not at fault: a failing service, a
    // fund not yet requested, or a Stop. NoData, Refused and Written would come out the same
    // again.
    EXPECT_TRUE(WorthRetrying(FundResult::ServiceError));
    EXPECT_TRUE(WorthRetrying(FundResult::NotRequested));
    EXPECT_TRUE(WorthRetrying(FundResult::Stopped));
    EXPECT_FALSE(WorthRetrying(FundResult::NoData));
    EXPECT_FALSE(WorthRetrying(FundResult::Refused));
    EXPECT_FALSE(WorthRetrying(FundResult::Written));
}

}  // namespace
}  // namespace tv
