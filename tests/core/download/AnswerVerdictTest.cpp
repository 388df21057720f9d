// How the run judges one answer: quotes, worth another try, or the end of
// the account's allowance (after which no further fund is requested).

#include <gtest/gtest.h>

#include "app/RunDownload.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

namespace tv {
namespace {

// Each case gives JudgeAnswer one status and body for a service, and says whether CSV was asked
// for. It checks the three verdict flags separately; in every case at most one of them is expected
// to be set.
TEST(AnswerVerdict, TellsQuotesRetriesAndUsedUpAllowances) {
    struct Case {
        const char* name;
        DownloadSource source;
        bool expectsCsv;
        long status;
        const char* body;
        bool usable, retry, exhausted;
    };
    // The body decides as much as the status. A 200 can mean a used-up allowance (Alpha Vantage),
    // or be unusable when JSON comes where CSV was asked. A 429 is a retry only when its body
    // names no allowance. A 402 means a used-up allowance for EODHD but not for Market Data.
    const Case cases[] = {
        {"csv quotes", kTiingoSource, true, 200, "date,close\n2024-01-02,1.0\n", true, false, false},
        {"json notice where csv was asked", kTiingoSource, true, 200, "[]", false, false, false},
        {"json quotes where json was asked", kMarketstackSource, false, 200,
         R"({"pagination":{"count":1},"data":[{"open":1.0}]})", true, false, false},
        {"busy", kTiingoSource, true, 429, "Too Many Requests", false, true, false},
        {"unavailable", kMarketDataSource, true, 503, "Service Unavailable", false, true, false},
        {"server error is not retried", kTiingoSource, true, 500, "Internal Server Error", false, false, false},
        {"Tiingo hourly allocation", kTiingoSource, true, 429,
         "Error: You have run over your hourly request allocation.", false, false, true},
        {"Alpha Vantage daily limit with status 200", kAlphaVantageSource, true, 200,
         R"({"Information": "Our standard API rate limit is 25 requests per day."})", false, false, true},
        {"Market Stack monthly limit", kMarketstackSource, false, 429, R"({"error":{"code":"usage_limit_reached"}})",
         false, false, true},
        {"Market Data daily limit", kMarketDataSource, true, 429,
         R"({"s":"error","errmsg":"Daily request limit exceeded."})", false, false, true},
        {"EODHD payment required is its daily limit", kEodhdSource, true, 402, "Payment Required", false, false, true},
        // Market Data's 402 is about one request's range, not the account.
        {"Market Data plan restriction", kMarketDataSource, true, 402,
         R"({"s":"error","errmsg":"Free/Trial users can only access up to 1 year of data."})", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FetchResult result;
        result.status = c.status;
        result.body = c.body;
        // The source and the expected format go in with the answer, because the same status or
        // body is judged differently per service and per requested format.
        const AnswerVerdict verdict = JudgeAnswer(result, c.expectsCsv, c.source);
        EXPECT_EQ(verdict.usable, c.usable);
        EXPECT_EQ(verdict.retry, c.retry);
        EXPECT_EQ(verdict.allowanceExhausted, c.exhausted);
    }
}

}  // namespace
}  // namespace tv
