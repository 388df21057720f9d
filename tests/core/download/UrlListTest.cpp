#include "download/UrlList.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/Registry.h"
#include "download/services/eodhd/Eodhd.h"

#include <gtest/gtest.h>

#include <map>

#include "base/UrlEncoding.h"
#include "download/RunPlan.h"
#include "download/UrlTemplates.h"
#include "model/FundSelector.h"
#include "model/RunRequest.h"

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
        settings.Account(kTiingoSource).apiKey = "TIKEY";
        settings.Account(kEodhdSource).apiKey = "EODKEY";
        bases.SetBase(kTiingoSource, "http://127.0.0.1:8081");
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
    // The request path of every fund line, in selector order, as the run plan makes them.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& line : request.fundSelectorItems) paths.push_back(FundRequestPath(request.sUrlTemplate, line));
        return paths;
    }
    Settings settings;
    DownloadRequest request;
    ServiceBases bases;
};

TEST_F(UrlListTest, HistoricalTiingoRequestForOneFund) {
    request.source = kTiingoSource;
    UseList("AAPL,Apple Inc");
    Historical("2019-01-21", "2019-01-29");
    const std::vector<std::string> paths = Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(bases.BaseFor(request.source) + paths[0],
              "http://127.0.0.1:8081/tiingo/daily/AAPL/prices?startDate=2019-01-21&endDate=2019-01-29&format=csv"
              "&token={apikey}");
}

TEST_F(UrlListTest, CodesAreEncodedWhereTheyEnterTheUrl) {
    request.source = kTiingoSource;
    UseList("AT&T,AT&T Inc\r\nBRK B,Berkshire Hathaway\r\nX?Y#Z,Odd Inc\r\nA/B,Slash Co\r\n..,Dots");
    request.latestQuotes = true;
    ChooseUrlTemplates(settings, request);
    // Selector order: "..", A/B, AT&T, BRK B, X?Y#Z.
    const std::vector<std::string> paths = Paths();
    ASSERT_EQ(paths.size(), 5u);
    std::map<std::string, std::string> tickers;
    for (const auto& url : paths) {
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
    request.source = kEodhdSource;
    UseList("A/B,Slash Co\r\n..,Dots\r\nBRK B,Berkshire Hathaway");
    Historical("2019-01-21", "2019-01-29");
    const std::vector<std::string> paths = Paths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], "/api/eod/%2E%2E?from=2019-01-21&to=2019-01-29&period=d&api_token={apikey}&fmt=csv");
    EXPECT_EQ(paths[1], "/api/eod/A%2FB?from=2019-01-21&to=2019-01-29&period=d&api_token={apikey}&fmt=csv");
    EXPECT_EQ(paths[2], "/api/eod/BRKB?from=2019-01-21&to=2019-01-29&period=d&api_token={apikey}&fmt=csv");
}

TEST_F(UrlListTest, LinesWithoutACodeGiveEmptyUrls) {
    request.source = kTiingoSource;
    UseList("AAPL,Apple Inc\r\n,No code\r\n ,Blank code\r\nVOD.L");
    Historical("2019-01-21", "2019-01-29");
    ASSERT_EQ(request.fundSelectorItems,
              (std::vector<std::string>{" ,Blank code", ",No code", "AAPL,Apple Inc", "VOD.L"}));
    const std::vector<std::string> paths = Paths();
    EXPECT_EQ(paths[0], "");
    EXPECT_EQ(paths[1], "");
    EXPECT_NE(paths[2].find("/daily/AAPL/"), std::string::npos);
    EXPECT_NE(paths[3].find("/daily/VOD.L/"), std::string::npos);  // no comma: the line is the code
}

TEST_F(UrlListTest, EmptyListPlansNoRequest) {
    request.source = kTiingoSource;
    UseList("");
    ChooseUrlTemplates(settings, request);
    const auto plan = MakeRunPlan(RunRequestOf(request), settings, bases);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->funds.empty());
}

TEST_F(UrlListTest, NoSourceOrMarketWatchGivesNoPlan) {
    UseList("AAPL,Apple Inc");
    EXPECT_FALSE(MakeRunPlan(RunRequestOf(request), settings, bases));
    request.source = kMarketWatchSource;
    EXPECT_FALSE(MakeRunPlan(RunRequestOf(request), settings, bases));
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
