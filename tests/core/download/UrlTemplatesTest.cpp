#include "download/UrlTemplates.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/Registry.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

Settings KeyedSettings() {
    Settings settings;
    settings.Account(kAlphaVantageSource).apiKey = "AVKEY";
    settings.Account(kTiingoSource).apiKey = "TIKEY";
    settings.Account(kMarketDataSource).apiKey = "MDKEY";
    settings.Account(kMarketstackSource).apiKey = "MSKEY";
    settings.Account(kEodhdSource).apiKey = "EODKEY";
    return settings;
}

// The template of the selected source, with the key marker and, for
// historical quotes, the dates; Alpha Vantage's historical template waits
// for the range.
TEST(UrlTemplatesTest, TemplateOfTheSelectedSourceWithKeyMarkerAndDates) {
    struct Case {
        DownloadSource source;
        bool latest;
        const char* url;
    };
    const Case cases[] = {
        {kAlphaVantageSource, true,
         "/query?function=TIME_SERIES_INTRADAY&symbol=SYMBOL&interval=15min&apikey={apikey}&datatype=csv"},
        {kTiingoSource, true, "/iex/?tickers=SYMBOL&format=csv&token={apikey}"},
        {kMarketDataSource, true,
         "/v1/stocks/candles/D/SYMBOL/?format=csv&adjustsplits=true&adjustdividends=true&dateformat=timestamp"
         "&human=true&token={apikey}"},
        {kMarketstackSource, true, "/v2/intraday?access_key={apikey}&symbols=SYMBOL&limit=16&interval=30min"},
        {kEodhdSource, true, "/api/real-time/SYMBOL?api_token={apikey}&format=csv"},
        {kAlphaVantageSource, false, ""},
        {kTiingoSource, false,
         "/tiingo/daily/SYMBOL/prices?startDate=2019-01-21&endDate=2019-01-29&format=csv&token={apikey}"},
        {kMarketDataSource, false,
         "/v1/stocks/candles/D/SYMBOL/?format=csv&from=2019-01-21&to=2019-01-29&adjustsplits=true"
         "&adjustdividends=true&dateformat=timestamp&human=true&token={apikey}"},
        {kMarketstackSource, false,
         "/v2/eod?access_key={apikey}&limit=1000&symbols=SYMBOL&date_from=2019-01-21&date_to=2019-01-29"},
        {kEodhdSource, false, "/api/eod/SYMBOL?from=2019-01-21&to=2019-01-29&period=d&api_token={apikey}&fmt=csv"},
        {kMarketWatchSource, true, ""},
        {DownloadSource::None, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        DownloadRequest request;
        request.source = c.source;
        request.sUrlTemplate = "left from an earlier run";
        request.latestQuotes = c.latest;
        ChooseUrlTemplates(KeyedSettings(), request);
        if (!c.latest) FillDatesIntoUrls("2019-01-21", "2019-01-29", request);
        EXPECT_EQ(request.sUrlTemplate, c.url);
    }
}

TEST(UrlTemplatesTest, AlphaVantageTemplateByRangeAndAccount) {
    const long today = 45000;
    struct Case {
        long daysBack;
        bool paid;
        const char* url;
    };
    const Case cases[] = {
        {139, false, "/query?function=TIME_SERIES_DAILY&symbol=SYMBOL&outputsize=compact&apikey={apikey}&datatype=csv"},
        {140, false, "/query?function=TIME_SERIES_DAILY&symbol=SYMBOL&outputsize=full&apikey={apikey}&datatype=csv"},
        {139, true,
         "/query?function=TIME_SERIES_DAILY_ADJUSTED&symbol=SYMBOL&outputsize=compact&apikey={apikey}&datatype=csv"},
        {140, true,
         "/query?function=TIME_SERIES_DAILY_ADJUSTED&symbol=SYMBOL&outputsize=full&apikey={apikey}&datatype=csv"},
        {0, false, "/query?function=TIME_SERIES_DAILY&symbol=SYMBOL&outputsize=compact&apikey={apikey}&datatype=csv"},
        {5000, false, "/query?function=TIME_SERIES_DAILY&symbol=SYMBOL&outputsize=full&apikey={apikey}&datatype=csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.daysBack << (c.paid ? " paid" : " free"));
        Settings settings = KeyedSettings();
        settings.Account(kAlphaVantageSource).paidPlan = c.paid;
        DownloadRequest request;
        request.source = kAlphaVantageSource;
        ChooseTemplateByRange(today - c.daysBack, today, settings, request);
        EXPECT_EQ(request.sUrlTemplate, c.url);
    }
}

TEST(UrlTemplatesTest, DatesNeverEnterTheAlphaVantageTemplate) {
    DownloadRequest request;
    request.source = kAlphaVantageSource;
    ChooseUrlTemplates(KeyedSettings(), request);
    ChooseTemplateByRange(45000 - 10, 45000, KeyedSettings(), request);
    const std::string before = request.sUrlTemplate;
    FillDatesIntoUrls("2019-01-21", "2019-01-29", request);
    EXPECT_EQ(request.sUrlTemplate, before);
}

TEST(UrlTemplatesTest, TheRangeChoiceLeavesOtherSourcesAlone) {
    DownloadRequest request;
    request.source = kTiingoSource;
    ChooseUrlTemplates(KeyedSettings(), request);
    const std::string tiingo = request.sUrlTemplate;
    ChooseTemplateByRange(45000 - 500, 45000, KeyedSettings(), request);
    ChooseShortRangeTemplate(KeyedSettings(), request);
    EXPECT_EQ(request.sUrlTemplate, tiingo);
}

TEST(UrlTemplatesTest, TemplatesAreChosenAfreshAtEveryRun) {
    const Settings settings = KeyedSettings();
    DownloadRequest request;
    request.source = kEodhdSource;
    request.latestQuotes = true;
    ChooseUrlTemplates(settings, request);
    request.latestQuotes = false;
    ChooseUrlTemplates(settings, request);
    FillDatesIntoUrls("2020-03-02", "2020-03-06", request);
    EXPECT_EQ(request.sUrlTemplate,
              "/api/eod/SYMBOL?from=2020-03-02&to=2020-03-06&period=d&api_token={apikey}&fmt=csv");
    request.latestQuotes = true;
    ChooseUrlTemplates(settings, request);
    EXPECT_EQ(request.sUrlTemplate, "/api/real-time/SYMBOL?api_token={apikey}&format=csv");
}

TEST(UrlTemplatesTest, KeysAreEncodedAndAnEmptyKeyLeavesNothing) {
    Settings settings;
    settings.Account(kTiingoSource).apiKey = "ab&c=d#e";
    DownloadRequest request;
    request.latestQuotes = true;
    request.source = kTiingoSource;
    ChooseUrlTemplates(settings, request);
    EXPECT_EQ(WithApiKey(request.sUrlTemplate, settings.Account(kTiingoSource).apiKey),
              "/iex/?tickers=SYMBOL&format=csv&token=ab%26c%3Dd%23e");
    request.source = kEodhdSource;
    ChooseUrlTemplates(settings, request);
    EXPECT_EQ(WithApiKey(request.sUrlTemplate, settings.Account(kEodhdSource).apiKey),
              "/api/real-time/SYMBOL?api_token=&format=csv");
}

}  // namespace
}  // namespace tv
