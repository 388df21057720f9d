#include "download/UrlList.h"

#include <gtest/gtest.h>

#include <map>

#include "base/UrlEncoding.h"
#include "download/UrlTemplates.h"
#include "model/FundSelector.h"
#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

// The query parameters of a URL, by name; the path before "?" under "".
std::multimap<std::string, std::string> Split(const std::string& url) {
    std::multimap<std::string, std::string> parts;
    const auto question = url.find('?');
    parts.emplace("", url.substr(0, question));
    std::string query = question == std::string::npos ? "" : url.substr(question + 1);
    std::size_t start = 0;
    while (start <= query.size() && !query.empty()) {
        const auto end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const auto equals = pair.find('=');
        parts.emplace(pair.substr(0, equals), equals == std::string::npos ? "" : pair.substr(equals + 1));
        start = end + 1;
    }
    return parts;
}

class UrlListTest : public ::testing::Test {
protected:
    UrlListTest() {
        settings.sTiingoAPIkey = "TIKEY";
        settings.sEodHdAPIkey = "EODKEY";
        bases.SetBase(DownloadSource::Tiingo, "http://127.0.0.1:8081");
    }
    void UseList(const std::string& text) {
        request.listText = text;
        FillFundSelector(request);
    }
    void Historical(const char* start, const char* end) {
        request.latestQuotes = false;
        ChooseUrlTemplates(settings, request);
        FillDatesIntoUrls(start, end, request);
    }
    Settings settings;
    DownloadRequest request;
    ServiceBases bases;
    test::RecordingErrorSink errors;
};

TEST_F(UrlListTest, HistoricalTiingoRequestForOneFund) {
    request.source = DownloadSource::Tiingo;
    UseList("AAPL,Apple Inc");
    Historical("2019-01-21", "2019-01-29");
    ASSERT_TRUE(MakeUrlsForSource(request, errors));
    long last = -1;
    std::string base;
    std::vector<std::string> urls;
    ASSERT_TRUE(GetSourceBase(request, bases, last, base, urls));
    EXPECT_EQ(last, 0);
    EXPECT_EQ(base + urls[0],
              "http://127.0.0.1:8081/tiingo/daily/AAPL/prices?startDate=2019-01-21&endDate=2019-01-29&format=csv"
              "&token={apikey}");
}

TEST_F(UrlListTest, CodesAreEncodedWhereTheyEnterTheUrl) {
    request.source = DownloadSource::Tiingo;
    UseList("AT&T,AT&T Inc\r\nBRK B,Berkshire Hathaway\r\nX?Y#Z,Odd Inc\r\nA/B,Slash Co\r\n..,Dots");
    request.latestQuotes = true;
    ChooseUrlTemplates(settings, request);
    ASSERT_TRUE(MakeUrlsForSource(request, errors));
    // Selector order: "..", A/B, AT&T, BRK B, X?Y#Z.
    ASSERT_EQ(request.aUrls.size(), 5u);
    std::map<std::string, std::string> tickers;
    for (const auto& url : request.aUrls) {
        const auto parts = Split(url);
        EXPECT_EQ(parts.size(), 4u) << url;  // path, tickers, format, token: nothing added
        EXPECT_EQ(parts.find("format")->second, "csv") << url;
        EXPECT_EQ(parts.find("token")->second, "{apikey}") << url;
        tickers[parts.find("tickers")->second] = url;
    }
    EXPECT_TRUE(tickers.count("AT%26T"));
    EXPECT_TRUE(tickers.count("BRKB"));  // blanks removed, as the transfer would
    EXPECT_TRUE(tickers.count("X%3FY%23Z"));
    EXPECT_TRUE(tickers.count("A%2FB"));
    EXPECT_TRUE(tickers.count("%2E%2E"));
}

TEST_F(UrlListTest, CodesInAPathStayOneSegment) {
    request.source = DownloadSource::EodHd;
    UseList("A/B,Slash Co\r\n..,Dots\r\nBRK B,Berkshire Hathaway");
    Historical("2019-01-21", "2019-01-29");
    ASSERT_TRUE(MakeUrlsForSource(request, errors));
    EXPECT_EQ(request.aUrls[0], "/api/eod/%2E%2E?from=2019-01-21&to=2019-01-29&period=d&api_token={apikey}&fmt=csv");
    EXPECT_EQ(request.aUrls[1], "/api/eod/A%2FB?from=2019-01-21&to=2019-01-29&period=d&api_token={apikey}&fmt=csv");
    EXPECT_EQ(request.aUrls[2], "/api/eod/BRKB?from=2019-01-21&to=2019-01-29&period=d&api_token={apikey}&fmt=csv");
}

TEST_F(UrlListTest, LinesWithoutACodeGiveEmptyUrls) {
    request.source = DownloadSource::Tiingo;
    UseList("AAPL,Apple Inc\r\n,No code\r\n ,Blank code\r\nVOD.L");
    Historical("2019-01-21", "2019-01-29");
    ASSERT_TRUE(MakeUrlsForSource(request, errors));
    ASSERT_EQ(request.aFundLines, (std::vector<std::string>{" ,Blank code", ",No code", "AAPL,Apple Inc", "VOD.L"}));
    EXPECT_EQ(request.aUrls[0], "");
    EXPECT_EQ(request.aUrls[1], "");
    EXPECT_NE(request.aUrls[2].find("/daily/AAPL/"), std::string::npos);
    EXPECT_NE(request.aUrls[3].find("/daily/VOD.L/"), std::string::npos);  // no comma: the line is the code
}

TEST_F(UrlListTest, EmptyListGivesOneEmptyFundLine) {
    request.source = DownloadSource::Tiingo;
    UseList("");
    ASSERT_TRUE(FillArrayWithCodes(request, errors));
    EXPECT_EQ(request.aFundLines, std::vector<std::string>{""});
    ChooseUrlTemplates(settings, request);
    ASSERT_TRUE(MakeUrlsForSource(request, errors));
    EXPECT_EQ(request.aUrls, std::vector<std::string>{""});
}

TEST_F(UrlListTest, NoSourceOrMarketWatchGivesNothing) {
    UseList("AAPL,Apple Inc");
    long last = 7;
    std::string base = "kept";
    std::vector<std::string> urls{"kept"};
    EXPECT_FALSE(MakeUrlsForSource(request, errors));
    EXPECT_FALSE(GetSourceBase(request, bases, last, base, urls));
    request.source = DownloadSource::MarketWatch;
    EXPECT_FALSE(MakeUrlsForSource(request, errors));
    EXPECT_FALSE(GetSourceBase(request, bases, last, base, urls));
    EXPECT_EQ(last, 7);
    EXPECT_EQ(base, "kept");
    EXPECT_EQ(urls, std::vector<std::string>{"kept"});
}

TEST(UrlEncodingTest, OnlyUnreservedCharactersStayAsTheyAre) {
    EXPECT_EQ(EncodeUrlComponent("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(EncodeUrlComponent("^GSPC"), "%5EGSPC");
    EXPECT_EQ(EncodeUrlComponent("a b+c%"), "a%20b%2Bc%25");
    EXPECT_EQ(EncodeUrlComponent("."), "%2E");
    EXPECT_EQ(EncodeUrlComponent("VOD.L"), "VOD.L");
    EXPECT_EQ(EncodeUrlComponent("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(EncodeUrlValue(" BRK B "), "BRKB");
}

}  // namespace
}  // namespace tv
