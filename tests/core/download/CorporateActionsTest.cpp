// The splits and dividends each service's daily answer names, or shows.

#include "download/CorporateActions.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// One service answer and the splits and dividends expected from it, in the order they are
// expected.
struct Case {
    const char* name;
    DownloadSource source;
    const char* answer;
    std::vector<CorporateAction> expected;
};

// Tiingo names its actions in columns, and the adjusted Alpha Vantage series names them in
// dividend_amount and split_coefficient. For EODHD they are worked out from how close relates to
// adjusted close from one day to the next.
TEST(CorporateActions, FoundInEachServicesAnswer) {
    // EODHD 2:1 case: the ratio close/adjusted close goes from 10/4.9 to 5/4.9, halving, so a
    // split factor of 2 is read on the day it changes. Dividend case: the ratio goes from 10/9.9
    // to 10/10, and a dividend of 0.1 is reported. In the rounding case, ratios of about 1.0204
    // and 1.0203 differ too little to count as any action.
    const Case cases[] = {
        {"tiingo split",
         kTiingoSource,
         "date,close,divCash,splitFactor\n2024-06-07,10,0.0,1.0\n2024-06-10,2.5,0.0,4.0\n",
         {{"2024-06-10", 4, 0}}},
        {"adjusted series: split and dividend, newest first",
         kAlphaVantageSource,
         "timestamp,open,high,low,close,adjusted_close,volume,dividend_amount,split_coefficient\r\n"
         "2024-06-11,5,5,5,5,5,100,0.0000,1.0\r\n"
         "2024-06-10,5,5,5,5,5,100,0.0000,2.0\r\n"
         "2024-06-07,10,10,10,10,5,100,0.2400,1.0\r\n",
         {{"2024-06-10", 2, 0}, {"2024-06-07", 1, 0.24}}},
        {"unadjusted series names none",
         kAlphaVantageSource,
         "timestamp,open,high,low,close,volume\r\n2024-06-10,5,5,5,5,100\r\n",
         {}},
        {"adjusted ratio doubles: a 2:1 split",
         kEodhdSource,
         "Date,Open,High,Low,Close,Adjusted_close,Volume\n"
         "2024-06-06,10,10,10,10,4.9,100\n2024-06-07,10,10,10,10,4.9,100\n"
         "2024-06-10,5,5,5,5,4.9,100\n2024-06-11,5,5,5,5,4.9,100\n",
         {{"2024-06-10", 2, 0}}},
        {"ratio rises a little: a dividend",
         kEodhdSource,
         "Date,Open,High,Low,Close,Adjusted_close,Volume\n"
         "2024-06-07,10,10,10,10,9.9,100\n2024-06-10,10,10,10,10,10,100\n",
         {{"2024-06-10", 1, 0.1}}},
        {"rounding of the adjusted close is no action",
         kEodhdSource,
         "Date,Open,High,Low,Close,Adjusted_close,Volume\n"
         "2024-06-07,1.01,1.01,1.01,1.01,0.9898,100\n2024-06-10,1.02,1.02,1.02,1.02,0.9997,100\n",
         {}},
        {"JSON answer",
         kEodhdSource,
         R"([{"date":"2024-06-07","close":10,"adjusted_close":2.5},{"date":"2024-06-10","close":2.5,"adjusted_close":2.5}])",
         {{"2024-06-10", 4, 0}}},
        {"a notice instead of prices", kEodhdSource, "Ticker Not Found.", {}},
        {"service answers without them", kMarketDataSource, "t,o,h,l,c,v\n1,2,3,4,5,6\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A notice instead of prices, or a service without such data, yields an empty list rather
        // than an error.
        const auto actions = CorporateActionsIn(c.source, c.answer);
        ASSERT_EQ(actions.size(), c.expected.size());
        for (std::size_t i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(actions[i].date, c.expected[i].date);
            // The values are compared with tolerances because the EODHD factors and dividends come
            // from division.
            EXPECT_NEAR(actions[i].splitFactor, c.expected[i].splitFactor, 1e-9);
            EXPECT_NEAR(actions[i].dividend, c.expected[i].dividend, 1e-6);
        }
    }
}

}  // namespace
}  // namespace tv
