#include "download/UsageCounters.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

#include "base/Guarded.h"

namespace tv {
namespace {

DownloadRequest With(DownloadSource source) {
    DownloadRequest request;
    request.source = source;
    return request;
}

TEST(UsageCounters, LabelsPerSource) {
    const LanguageTable english("English");
    {
        Settings counters;
        StoreRemainingHeader(With(kMarketDataSource), "x-api-ratelimit-remaining: 95", counters);
        EXPECT_EQ(ShowUsage(With(kMarketDataSource), counters, english), "(Credits remaining:  95)");
        EXPECT_EQ(counters.Account(kMarketDataSource).remaining, " 95");
        // No header on the next answer: the reduced value stays.
        StoreRemainingHeader(With(kMarketDataSource), "", counters);
        EXPECT_EQ(ShowUsage(With(kMarketDataSource), counters, english), "(Credits remaining:  95)");
    }
    {
        Settings counters;
        StoreRemainingHeader(With(kMarketstackSource), "x-quota-remaining: 87", counters);
        EXPECT_EQ(ShowUsage(With(kMarketstackSource), counters, english), "(Credits remaining: 87)");
    }
    {
        Settings counters;
        counters.Account(kEodhdSource).count = 10;
        for (int i = 0; i < 3; ++i) CountRequest(With(kEodhdSource), counters);
        EXPECT_EQ(ShowUsage(With(kEodhdSource), counters, english), "(Used:  13x this session)");
    }
    {
        Settings counters;
        counters.Account(kAlphaVantageSource).count = 11;
        CountRequest(With(kAlphaVantageSource), counters);
        EXPECT_EQ(ShowUsage(With(kAlphaVantageSource), counters, english), "(Used: 12x this session)");
        EXPECT_EQ(counters.Account(kTiingoSource).count, 0);
    }
    {
        Settings counters;
        counters.Account(kTiingoSource).count = 12;
        EXPECT_EQ(ShowUsage(With(kTiingoSource), counters, LanguageTable("Nederlands")),
                  LanguageTable("Nederlands").Line(TextId::UsedCount) + " 12x deze sessie)");
    }
}

TEST(UsageCounters, RemainingAtStart) {
    const LanguageTable english("English");
    Settings counters;  // "Market Stack Used" missing reads as 100
    EXPECT_EQ(ShowRemainingAtStart(With(kMarketstackSource), counters, english), "(Credits remaining: 100)");
    EXPECT_EQ(ShowRemainingAtStart(With(kTiingoSource), counters, english), "");
}

TEST(UsageCounters, TiingoCounterExpiresAfterAnHour) {
    const auto saved = ParseCounterTime("2024-03-13 10:00:00");
    ASSERT_TRUE(saved);
    EXPECT_FALSE(CounterOlderThanAnHour("2024-03-13 10:00:00", *saved + std::chrono::seconds(3600)));
    EXPECT_TRUE(CounterOlderThanAnHour("2024-03-13 10:00:00", *saved + std::chrono::seconds(3601)));
    EXPECT_FALSE(CounterOlderThanAnHour("", *saved));
    EXPECT_FALSE(CounterOlderThanAnHour("0", *saved));
    EXPECT_THROW(CounterOlderThanAnHour("yesterday", *saved), AppError);
    EXPECT_EQ(CounterTimeText(*saved), "2024-03-13 10:00:00");
}

}  // namespace
}  // namespace tv
