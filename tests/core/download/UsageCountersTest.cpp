#include "download/UsageCounters.h"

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
        StoreRemainingHeader(With(DownloadSource::MarketData), "x-api-ratelimit-remaining: 95", counters);
        EXPECT_EQ(ShowUsage(With(DownloadSource::MarketData), counters, english), "(Credits remaining:  95)");
        EXPECT_EQ(counters.sMktDataRateLimitRemaining, " 95");
        // No header on the next answer: the reduced value stays.
        StoreRemainingHeader(With(DownloadSource::MarketData), "", counters);
        EXPECT_EQ(ShowUsage(With(DownloadSource::MarketData), counters, english), "(Credits remaining:  95)");
    }
    {
        Settings counters;
        StoreRemainingHeader(With(DownloadSource::MarketStack), "x-quota-remaining: 87", counters);
        EXPECT_EQ(ShowUsage(With(DownloadSource::MarketStack), counters, english), "(Credits remaining: 87)");
    }
    {
        Settings counters;
        counters.iEodHdCount = 10;
        for (int i = 0; i < 3; ++i) CountRequest(With(DownloadSource::EodHd), counters);
        EXPECT_EQ(ShowUsage(With(DownloadSource::EodHd), counters, english), "(Used:  13x this session)");
    }
    {
        Settings counters;
        counters.iAvCount = 11;
        CountRequest(With(DownloadSource::AlphaVantage), counters);
        EXPECT_EQ(ShowUsage(With(DownloadSource::AlphaVantage), counters, english), "(Used: 12x this session)");
        EXPECT_EQ(counters.iTiingoCount, 0);
    }
    {
        Settings counters;
        counters.iTiingoCount = 12;
        EXPECT_EQ(ShowUsage(With(DownloadSource::Tiingo), counters, LanguageTable("Nederlands")),
                  LanguageTable("Nederlands").Line(TextId::UsedCount) + " 12x deze sessie)");
    }
}

TEST(UsageCounters, RemainingAtStart) {
    const LanguageTable english("English");
    Settings counters;  // "Market Stack Used" missing reads as 100
    EXPECT_EQ(ShowRemainingAtStart(With(DownloadSource::MarketStack), counters, english), "(Credits remaining: 100)");
    EXPECT_EQ(ShowRemainingAtStart(With(DownloadSource::Tiingo), counters, english), "");
}

TEST(UsageCounters, TiingoCounterExpiresAfterAnHour) {
    const auto saved = ParseCounterTime("2024-03-13 10:00:00");
    ASSERT_TRUE(saved);
    EXPECT_FALSE(TiingoCounterExpired("2024-03-13 10:00:00", *saved + std::chrono::seconds(3600)));
    EXPECT_TRUE(TiingoCounterExpired("2024-03-13 10:00:00", *saved + std::chrono::seconds(3601)));
    EXPECT_FALSE(TiingoCounterExpired("", *saved));
    EXPECT_FALSE(TiingoCounterExpired("0", *saved));
    EXPECT_THROW(TiingoCounterExpired("yesterday", *saved), AppError);
    EXPECT_EQ(CounterTimeText(*saved), "2024-03-13 10:00:00");
}

}  // namespace
}  // namespace tv
