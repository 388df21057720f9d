// servicesim answers the program's own request templates in each service's
// layout, says no the way each service does, and produces the faults its
// symbols ask for.

#include <httplib.h>
#include <gtest/gtest.h>

#include <string>

#include "base/TextLines.h"
#include "base/UrlEncoding.h"
#include "download/UrlTemplates.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/tiingo/Tiingo.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

std::string Fill(std::string_view templ, const std::string& symbol, const std::string& key = "demo",
                 const std::string& from = "2024-02-26", const std::string& to = "2024-03-08") {
    std::string url(templ);
    for (const auto placeholder : {kAvKeyPlaceholder, kTiingoKeyPlaceholder, kMktDataKeyPlaceholder,
                                   kMktStackKeyPlaceholder, kEodHdKeyPlaceholder})
        ReplaceAllText(url, placeholder, key);
    ReplaceAllText(url, kStartDatePlaceholder, from);
    ReplaceAllText(url, kEndDatePlaceholder, to);
    ReplaceAllText(url, kSymbolPlaceholder, symbol);
    return url;
}

std::vector<std::string> SplitText(const std::string& text, const char*) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        fields.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

std::string FirstLine(const std::string& body) { return body.substr(0, body.find_first_of("\r\n")); }

class ServiceSim : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sim = new test::ServiceSimProcess({"--today", "2024-03-08"}); }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }
    httplib::Result Get(const std::string& url, const httplib::Headers& headers = {}) {
        httplib::Client client("127.0.0.1", sim->port());
        client.set_read_timeout(5);
        return client.Get(url, headers);
    }
    static test::ServiceSimProcess* sim;
};
test::ServiceSimProcess* ServiceSim::sim = nullptr;

TEST_F(ServiceSim, AnswersEveryTemplateInTheServicesLayout) {
    struct Case {
        std::string_view templ;
        const char* symbol;
        const char* firstLine;  // the title line, or how the JSON begins
        const char* holds;      // a text the answer holds
    };
    const Case cases[] = {
        {kUrlTiingoHistory, "AAPL",
         "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor",
         "2024-03-08,"},
        {kUrlTiingoLatest, "AAPL",
         "ticker,askPrice,askSize,bidPrice,bidSize,high,last,lastSize,timestamp,low,mid,open,prevClose,quoteTimestamp,"
         "lastSaleTimestamp,tngoLast,volume",
         "2024-03-08T21:00:00+00:00"},
        {kUrlAvDailyCompact, "AAPL", "timestamp,open,high,low,close,volume", "2024-03-08,"},
        {kUrlAvAdjustedFull, "AAPL",
         "timestamp,open,high,low,close,adjusted_close,volume,dividend_amount,split_coefficient", "2000-01-03,"},
        {kUrlAvLatest, "AAPL", "timestamp,open,high,low,close,volume", "2024-03-08 16:00:00,"},
        {kUrlMktDataHistory, "AAPL", "Date,Open,High,Low,Close,Volume", "2024-03-08 00:00:00 -05:00,"},
        {kUrlMktDataLatest, "AAPL", "Date,Open,High,Low,Close,Volume", "2024-03-08 00:00:00 -05:00,"},
        {kUrlMktStackHistory, "AAPL",
         R"({"pagination":{"limit":1000,"offset":0,"count":10,"total":10},"data":[{"open":)",
         R"("exchange":"XNAS","date":"2024-03-08T00:00:00+0000"})"},
        {kUrlMktStackLatest, "AAPL", R"({"pagination":{"limit":16,"offset":0,"count":16,"total":16},"data":[{"open":)",
         R"("date":"2024-03-08T20:00:00+0000")"},
        {kUrlEodHdHistory, "AAPL.US", "Date,Open,High,Low,Close,Adjusted_close,Volume", "2024-02-26,"},
        // The real-time template asks "format=csv"; the service reads only "fmt" and answers JSON.
        {kUrlEodHdLatest, "AAPL.US", R"({"code":"AAPL.US","timestamp":1709928000,"gmtoffset":0,"open":)", "change_p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ);
        const auto result = Get(Fill(c.templ, c.symbol));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(FirstLine(result->body).substr(0, std::string(c.firstLine).size()), c.firstLine);
        EXPECT_NE(result->body.find(c.holds), std::string::npos) << result->body.substr(0, 400);
    }
}

TEST_F(ServiceSim, QuotesAreTheSameInEveryAnswerAndHonourTheRange) {
    // The close of 2024-03-08 from the Tiingo daily prices and from its latest quote.
    const auto hist = Get(Fill(kUrlTiingoHistory, "MSFT"));
    const auto latest = Get(Fill(kUrlTiingoLatest, "MSFT"));
    ASSERT_TRUE(hist && latest);
    const auto histLines = SplitLines(hist->body);
    ASSERT_EQ(histLines.size(), 11u);  // titles and the ten weekdays 2024-02-26 to 2024-03-08
    EXPECT_EQ(histLines[1].substr(0, 10), "2024-02-26");
    const auto lastDay = SplitText(histLines[10], ",");
    const auto quote = SplitText(SplitLines(latest->body)[1], ",");
    EXPECT_EQ(quote[6], lastDay[1]);   // last = close
    EXPECT_EQ(quote[11], lastDay[4]);  // open
    EXPECT_EQ(quote[16], lastDay[5]);  // volume

    // Alpha Vantage: compact is the latest 100 days, newest first; full reaches back years.
    const auto compact = SplitLines(Get(Fill(kUrlAvDailyCompact, "MSFT"))->body);
    const auto full = SplitLines(Get(Fill(kUrlAvDailyFull, "MSFT"))->body);
    EXPECT_EQ(compact.size(), 101u);
    EXPECT_EQ(compact[1].substr(0, 10), "2024-03-08");
    EXPECT_GT(full.size(), 6000u);
    EXPECT_EQ(SplitText(compact[1], ",")[4], lastDay[1] + "00");  // four decimals
}

// Refusals: a wrong key, an unknown symbol, no data, a plan that does not
// cover the request, each as that service says it.
TEST_F(ServiceSim, RefusalsAsEachServiceSaysThem) {
    struct Case {
        std::string_view templ;
        const char* symbol;
        const char* key;
        int status;
        const char* holds;
    };
    const Case cases[] = {
        {kUrlTiingoHistory, "AAPL", "wrong", 401, "Invalid token."},
        {kUrlAvDailyCompact, "AAPL", "wrong", 200, "the parameter apikey is invalid or missing"},
        {kUrlMktDataHistory, "AAPL", "wrong", 401, R"("s":"error")"},
        {kUrlMktStackHistory, "AAPL", "wrong", 401, "invalid_access_key"},
        {kUrlMktStackHistory, "AAPL", "", 401, "missing_access_key"},
        {kUrlEodHdHistory, "AAPL.US", "wrong", 401, "Unauthenticated"},
        {kUrlTiingoHistory, "UNKNOWNX", "demo", 404, "Error: Ticker 'UNKNOWNX' not found"},
        {kUrlAvDailyCompact, "UNKNOWNX", "demo", 200, "Invalid API call"},
        {kUrlAvDailyCompact, "FAULT-PLAN", "demo", 200, "premium endpoint"},
        {kUrlMktDataHistory, "NODATA", "demo", 404, R"({"s":"no_data")"},
        {kUrlMktDataHistory, "FAULT-PLAN", "demo", 402, "Free/Trial"},
        {kUrlMktStackHistory, "UNKNOWNX", "demo", 422, "no_valid_symbols_provided"},
        {kUrlMktStackHistory, "NODATA", "demo", 200, R"("data":[]})"},
        {kUrlMktStackHistory, "FAULT-PLAN", "demo", 403, "function_access_restricted"},
        {kUrlEodHdHistory, "UNKNOWNX.US", "demo", 404, "Ticker Not Found."},
        {kUrlEodHdLatest, "UNKNOWNX.US", "demo", 200, R"("timestamp":"NA")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + " " + c.symbol);
        const auto result = Get(Fill(c.templ, c.symbol, c.key));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_NE(result->body.find(c.holds), std::string::npos) << result->body;
    }
}

TEST_F(ServiceSim, TickerSearchesAnswerInTheirLayouts) {
    struct Case {
        const char* path;
        const char* firstLine;
        const char* holds;
    };
    const Case cases[] = {
        {"/tiingo/utilities/search?query=apple&format=csv&token=demo",
         "name,ticker,permaTicker,openFIGI,assetType,isActive,countryCode", "Apple Inc,AAPL,"},
        {"/query?function=SYMBOL_SEARCH&keywords=apple&apikey=demo&datatype=csv",
         "symbol,name,type,region,marketOpen,marketClose,timezone,currency,matchScore", "AAPL,Apple Inc,"},
        {"/api/search/apple%20inc?api_token=demo&limit=100&bonds_only=0&fmt=json",
         R"([{"Code":"AAPL","Exchange":"US","Name":"Apple Inc",)", "previousCloseDate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = Get(c.path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(FirstLine(result->body).substr(0, std::string(c.firstLine).size()), c.firstLine);
        EXPECT_NE(result->body.find(c.holds), std::string::npos) << result->body;
    }
}

TEST_F(ServiceSim, MarketStackIntradayBarsWithoutClose) {
    const auto some = Get(Fill(kUrlMktStackLatest, "NULLCLOSE"));
    const auto all = Get(Fill(kUrlMktStackLatest, "ALLNULLCLOSE"));
    ASSERT_TRUE(some && all);
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(some->body, R"("close":null)"), 3u);
    EXPECT_EQ(count(all->body, R"("close":null)"), 16u);
}

TEST_F(ServiceSim, FaultsHappenAsTheSymbolAsks) {
    httplib::Client client("127.0.0.1", sim->port());
    client.set_read_timeout(1);

    // 429 with Retry-After the first time only.
    auto first = client.Get(Fill(kUrlTiingoHistory, "FAULT-429"));
    auto second = client.Get(Fill(kUrlTiingoHistory, "FAULT-429"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 429);
    EXPECT_EQ(first->get_header_value("Retry-After"), "1");
    EXPECT_EQ(second->status, 200);

    const auto error = client.Get(Fill(kUrlTiingoHistory, "FAULT-500"));
    const auto unavailable = client.Get(Fill(kUrlTiingoHistory, "FAULT-503"));
    ASSERT_TRUE(error && unavailable);
    EXPECT_EQ(error->status, 500);
    EXPECT_EQ(unavailable->status, 503);
    EXPECT_EQ(unavailable->get_header_value("Retry-After"), "1");

    // Broken transfers: no whole answer arrives.
    for (const char* symbol : {"FAULT-STALL", "FAULT-RESET", "FAULT-TRUNC"}) {
        SCOPED_TRACE(symbol);
        httplib::Client broken("127.0.0.1", sim->port());
        broken.set_read_timeout(1);
        const auto result = broken.Get(Fill(kUrlTiingoHistory, symbol));
        EXPECT_FALSE(result);
    }
}

// Answers that are whole but hostile: a page that is no data, an error text
// far too long to show.
TEST_F(ServiceSim, HostileAnswersAsTheSymbolAsks) {
    const auto page = Get(Fill(kUrlTiingoHistory, "FAULT-HTML"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
    EXPECT_EQ(page->body.rfind("<!DOCTYPE html>", 0), 0u);

    httplib::Client client("127.0.0.1", sim->port());
    client.set_read_timeout(30);
    const auto huge = client.Get(Fill(kUrlEodHdHistory, "FAULT-HUGEERROR.US"));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 400);
    EXPECT_GT(huge->body.size(), std::size_t{20} << 20);
    EXPECT_NE(huge->body.find('\0'), std::string::npos);
    EXPECT_NE(huge->body.find(".\nDetails"), std::string::npos);
}

TEST(ServiceSimOptions, TrickledAnswerArrivesWholeInTheEnd) {
    test::ServiceSimProcess sim({"--today", "2024-03-08", "--trickle-seconds", "1"});
    httplib::Client client("127.0.0.1", sim.port());
    client.set_read_timeout(10);
    const auto normal = client.Get(Fill(kUrlTiingoHistory, "AAPL"));
    const auto trickled = client.Get(Fill(kUrlTiingoHistory, "FAULT-TRICKLE"));
    ASSERT_TRUE(normal && trickled);
    EXPECT_EQ(trickled->status, 200);
    EXPECT_EQ(FirstLine(trickled->body), FirstLine(normal->body));
    EXPECT_EQ(SplitLines(trickled->body).size(), SplitLines(normal->body).size());
}

TEST_F(ServiceSim, CompressesWhenAskedAndCountsTheQuota) {
    httplib::Client client("127.0.0.1", sim->port());
    client.set_decompress(false);
    const auto zipped = client.Get(Fill(kUrlTiingoHistory, "AAPL"), {{"Accept-Encoding", "gzip, deflate"}});
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->get_header_value("Content-Encoding"), "gzip");

    const auto one = Get(Fill(kUrlMktStackHistory, "AAPL"));
    const auto two = Get(Fill(kUrlMktStackHistory, "AAPL"));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(std::stol(one->get_header_value("x-quota-remaining")) - 1,
              std::stol(two->get_header_value("x-quota-remaining")));
    const auto data = Get(Fill(kUrlMktDataHistory, "AAPL"));
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->get_header_value("x-api-ratelimit-remaining").empty());
}

TEST(ServiceSimOptions, LimitThenTheUsedUpAnswerAndTheRequestLog) {
    test::ScratchDir dir;
    const std::string log = (dir.path() / "requests.log").string();
    test::ServiceSimProcess sim({"--limit", "eodhd=2", "--log", log});
    httplib::Client client("127.0.0.1", sim.port());
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(client.Get(Fill(kUrlEodHdHistory, "AAPL.US"))->status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 402}));
    const auto lines = SplitLines(test::ReadAll(log));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("GET /api/eod/AAPL.US?from=", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("User-Agent: "), std::string::npos) << lines[0];
}

TEST(ServiceSimOptions, RefusesBadOptions) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--limit", "nosuch=2"}, std::vector<std::string>{"--today", "2024-02-30"}}) {
        EXPECT_THROW(test::ServiceSimProcess sim(args), std::runtime_error);
    }
}

}  // namespace
}  // namespace tv
