/*
 * Tests the ticker search from URL building to live HTTP runs. The pure steps are called directly:
 * turning text, key and bonds flag into a request path, mapping option indexes and registered
 * services to search services, splitting CSV lines, and reading a status plus body into an outcome
 * with matches or a failure message. RunTickerSearch is then driven end to end against the
 * servicesim process and small loopback servers. The HTTP tests share a RecordingErrorSink fixture
 * member, which shows which failed transfers get reported and that the API key never appears in
 * those reports.
 */
#include "search/TickerSearch.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "core/download/HttpTestServers.h"
#include "download/services/Registry.h"
#include "search/SearchAnswerReading.h"
#include "support/RecordingErrorSink.h"
#include "support/ServiceSimProcess.h"

namespace tv {
namespace {

// The searches of the services that offer one, by their download source.
namespace S {
// Each search service comes from its download source through SearchServiceOf, so the cases below
// never depend on the numbering of SearchService.
const SearchService Tiingo = SearchServiceOf(kTiingoSource);
const SearchService AlphaVantage = SearchServiceOf(kAlphaVantageSource);
const SearchService EodHd = SearchServiceOf(kEodhdSource);
}  // namespace S

// The expected URLs start at the path, with no scheme or host. A space becomes %20, and "&", "#"
// and "/" are encoded, so they can neither add a query parameter, cut the query at a fragment nor
// split the path. Dots become %2E, so the EODHD text ".." cannot name a parent path segment. Only
// the EODHD URL carries the bonds flag: false gives bonds_only=0 and true gives bonds_only=1.
TEST(TickerSearchUrl, TextAndKeyArePercentEncoded) {
    struct Case {
        SearchService service;
        const char* text;
        const char* key;
        bool bonds;
        const char* url;
    };
    const Case cases[] = {
        {S::Tiingo, "apple inc", "k1", false, "/tiingo/utilities/search?query=apple%20inc&format=csv&token=k1"},
        {S::AlphaVantage, "apple inc", "k2", false,
         "/query?function=SYMBOL_SEARCH&keywords=apple%20inc&apikey=k2&datatype=csv"},
        {S::EodHd, "apple inc", "k3", false, "/api/search/apple%20inc?api_token=k3&limit=100&bonds_only=0&fmt=json"},
        {S::EodHd, "US912828", "k3", true, "/api/search/US912828?api_token=k3&limit=100&bonds_only=1&fmt=json"},
        // "&", "#", "/" and ".." in the text or key cannot change the request.
        {S::Tiingo, "AT&T#1", "a&b", false, "/tiingo/utilities/search?query=AT%26T%231&format=csv&token=a%26b"},
        {S::EodHd, "..", "k", false, "/api/search/%2E%2E?api_token=k&limit=100&bonds_only=0&fmt=json"},
        {S::EodHd, "a/b", "k", false, "/api/search/a%2Fb?api_token=k&limit=100&bonds_only=0&fmt=json"},
    };
    // Streaming c.text names the case that failed, since the loop runs every case under one test.
    for (const auto& c : cases) EXPECT_EQ(MakeSearchUrl(c.service, c.text, c.key, c.bonds), c.url) << c.text;
}

// Indexes 0, 1 and 2 give the three services in order; an index out of range, such as 7 or -1,
// falls back to Tiingo.
TEST(TickerSearchUrl, ServicesByOptionIndex) {
    EXPECT_EQ(SearchServiceFromIndex(0), S::Tiingo);
    EXPECT_EQ(SearchServiceFromIndex(1), S::AlphaVantage);
    EXPECT_EQ(SearchServiceFromIndex(2), S::EodHd);
    EXPECT_EQ(SearchServiceFromIndex(7), S::Tiingo);
    EXPECT_EQ(SearchServiceFromIndex(-1), S::Tiingo);
}

// Every registered service with a search has its button, and the button
// leads back to the service, with the service's own bonds-only choice.
TEST(TickerSearchUrl, SearchButtonsComeFromTheRegistry) {
    // This counts only the registered services that have a search. The final comparison with
    // SearchServiceCount therefore ties the number of search services to the registry in both
    // directions.
    int searching = 0;
    for (const Service* service : RegisteredServices()) {
        if (service->search == nullptr) continue;
        ++searching;
        const SearchService search = SearchServiceOf(service->profile.source);
        // The enum value of a search service must equal its editor button index, so the order of
        // SearchService is also the order of the buttons.
        EXPECT_EQ(static_cast<int>(search), service->search->editorButton);
        EXPECT_EQ(SourceOfSearch(search), service->profile.source);
        EXPECT_EQ(SearchServiceName(search), service->profile.displayName);
        EXPECT_EQ(OffersBondsOnly(search), service->search->offersBondsOnly);
    }
    EXPECT_EQ(SearchServiceCount(), searching);
}

// A quoted field keeps its comma, and a doubled quote inside quotes becomes one quote. An empty
// line yields one empty field, not an empty list.
TEST(CsvReading, QuotedFieldsKeepTheirCommas) {
    EXPECT_EQ(SplitCsvLine(R"(a,"b, c",d)"), (std::vector<std::string>{"a", "b, c", "d"}));
    EXPECT_EQ(SplitCsvLine(R"("say ""hi""",x)"), (std::vector<std::string>{"say \"hi\"", "x"}));
    EXPECT_EQ(SplitCsvLine(""), (std::vector<std::string>{""}));
}

// Answers as the services send them, read without any HTTP.
struct AnswerCase {
    const char* what;
    SearchService service;
    long status;
    const char* body;
    SearchOutcome outcome;
    std::vector<std::string> lines;  // "code,name" of the matches
    // The exchange and type of the first match are checked only when there are matches, so cases
    // without matches may leave both empty.
    const char* firstExchange = "";
    const char* firstType = "";
};

// Tiingo and Alpha Vantage CSV columns are found by their titles, so a reordered title line still
// reads. The expected line for APLE ends the name at its comma. Alpha Vantage sends its refusals
// with status 200, so the body decides the outcome: an "Error Message" gives KeyRefused, a
// rate-limit "Information" gives LimitReached, and any other "Information" gives ServiceRefused.
// An EODHD code gets its exchange appended, so AAPL with US becomes AAPL.US. HTML is recognised
// even after leading whitespace and with status 200. A CSV without a code column, or JSON that
// fails to parse, gives NotUnderstood.
TEST(SearchAnswers, EachLayoutAndEachRefusal) {
    using O = SearchOutcome;
    const AnswerCase cases[] = {
        {"tiingo matches, columns by title, quoted name with a comma",
         S::Tiingo,
         200,
         "name,ticker,permaTicker,openFIGI,assetType,isActive,countryCode\n"
         "Apple Inc,AAPL,US000001,,Stock,True,USA\n\"Apple Hospitality REIT, Inc\",APLE,US000002,,Stock,True,USA\n",
         O::Found,
         {"AAPL,Apple Inc", "APLE,Apple Hospitality REIT"},
         "",
         "Stock"},
        {"tiingo columns in another order",
         S::Tiingo,
         200,
         "ticker,assetType,name\r\nMSFT,Stock,Microsoft Corp\r\n",
         O::Found,
         {"MSFT,Microsoft Corp"},
         "",
         "Stock"},
        {"tiingo title line only",
         S::Tiingo,
         200,
         "name,ticker,permaTicker,openFIGI,assetType,isActive,countryCode\n",
         O::NothingFound,
         {}},
        {"tiingo empty answer", S::Tiingo, 200, "", O::NothingFound, {}},
        {"tiingo bad key", S::Tiingo, 401, R"({"detail":"Invalid token."})", O::KeyRefused, {}},
        {"tiingo missing key", S::Tiingo, 401, R"({"detail":"Please supply a token"})", O::KeyRefused, {}},
        {"tiingo allowance used up",
         S::Tiingo,
         429,
         "Error: You have run over your hourly request allocation. Please upgrade your plan.",
         O::LimitReached,
         {}},
        {"tiingo other refusal keeps its words",
         S::Tiingo,
         403,
         R"({"detail":"Error: You do not have permission"})",
         O::ServiceRefused,
         {}},
        {"alpha vantage matches",
         S::AlphaVantage,
         200,
         "symbol,name,type,region,marketOpen,marketClose,timezone,currency,matchScore\r\n"
         "AAPL,Apple Inc,Equity,United States,09:30,16:00,UTC-04,USD,1.0000\r\n",
         O::Found,
         {"AAPL,Apple Inc"},
         "United States",
         "Equity"},
        {"alpha vantage title line only",
         S::AlphaVantage,
         200,
         "symbol,name,type,region,marketOpen,marketClose,timezone,currency,matchScore\r\n",
         O::NothingFound,
         {}},
        {"alpha vantage json matches",
         S::AlphaVantage,
         200,
         R"({"bestMatches":[{"1. symbol":"IBM","2. name":"International Business Machines","3. type":"Equity","4. region":"United States"}]})",
         O::Found,
         {"IBM,International Business Machines"},
         "United States",
         "Equity"},
        {"alpha vantage bad key, status 200",
         S::AlphaVantage,
         200,
         "{\n    \"Error Message\": \"the parameter apikey is invalid or missing. Please claim your free API key\"\n}",
         O::KeyRefused,
         {}},
        {"alpha vantage daily limit, status 200",
         S::AlphaVantage,
         200,
         R"({"Information": "Thank you for using Alpha Vantage! Our standard API rate limit is 25 requests per day."})",
         O::LimitReached,
         {}},
        {"alpha vantage premium notice",
         S::AlphaVantage,
         200,
         R"({"Information": "Thank you for using Alpha Vantage! This is a premium endpoint."})",
         O::ServiceRefused,
         {}},
        {"eodhd matches, code with its exchange",
         S::EodHd,
         200,
         R"([{"Code":"AAPL","Exchange":"US","Name":"Apple Inc","Type":"Common Stock","Country":"USA"},)"
         R"({"Code":"VOD","Exchange":"LSE","Name":"Vodafone Group PLC","Type":"Common Stock"}])",
         O::Found,
         {"AAPL.US,Apple Inc", "VOD.LSE,Vodafone Group PLC"},
         "US",
         "Common Stock"},
        {"eodhd no match", S::EodHd, 200, "[]", O::NothingFound, {}},
        {"eodhd bad key", S::EodHd, 401, "Unauthenticated", O::KeyRefused, {}},
        {"eodhd allowance used up",
         S::EodHd,
         402,
         "You exceeded your daily API requests limit. Please upgrade your plan.",
         O::LimitReached,
         {}},
        {"eodhd csv where json was asked", S::EodHd, 200, "Code,Name\nAAPL,Apple", O::NotUnderstood, {}},
        {"html page with status 200",
         S::Tiingo,
         200,
         "\n  <!DOCTYPE html><html><body>Login</body></html>",
         O::WebPage,
         {}},
        {"html error page", S::EodHd, 503, "<html><head><title>503</title></head></html>", O::WebPage, {}},
        {"csv without the code column", S::AlphaVantage, 200, "foo,bar\n1,2\n", O::NotUnderstood, {}},
        {"broken json", S::EodHd, 200, "[{\"Code\":", O::NotUnderstood, {}},
        {"server error in plain text", S::Tiingo, 500, "Internal Server Error", O::ServiceRefused, {}},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds c.what to every failure inside this iteration, so a failed case can be
        // told apart from the others.
        SCOPED_TRACE(c.what);
        const SearchAnswer answer = ReadSearchAnswer(c.service, c.status, c.body);
        EXPECT_EQ(answer.outcome, c.outcome);
        std::vector<std::string> lines;
        // Matches are compared through Line(), the "code,name" form that the cases list.
        for (const auto& match : answer.matches) lines.push_back(match.Line());
        EXPECT_EQ(lines, c.lines);
        // Only the first match's exchange and type are checked, and only when there is one.
        if (!answer.matches.empty()) {
            EXPECT_EQ(answer.matches[0].exchange, c.firstExchange);
            EXPECT_EQ(answer.matches[0].type, c.firstType);
        }
    }
}

// Every failure outcome gets an English message that names the service. The outcomes that use the
// detail (ServiceRefused, TransferFailed) or the status (WebPage) show "Forbidden." or 503 in
// their text. For every outcome the Dutch message must be non-empty, differ from the English one
// and still name EODHD. NothingFound is not a failure, so its message is empty.
TEST(SearchAnswers, EveryFailureHasAMessageInBothLanguages) {
    struct Case {
        SearchOutcome outcome;
        const char* english;
    };
    const Case cases[] = {
        {SearchOutcome::NoKey,
         "There is no API key for EODHD in the settings. Please enter your key on the accounts "
         "page first."},
        {SearchOutcome::KeyRefused, "EODHD did not accept your API key. Please check the key in the settings."},
        {SearchOutcome::LimitReached, "Your rate limit at EODHD is reached. Please try again later."},
        {SearchOutcome::ServiceRefused, "EODHD refused the search: Forbidden."},
        {SearchOutcome::WebPage,
         "EODHD answered with a web page instead of search results (HTTP status 503). A proxy "
         "or a login page may be in the way."},
        {SearchOutcome::NotUnderstood, "The answer of EODHD could not be read as search results."},
        {SearchOutcome::TimedOut, "EODHD did not answer in time. Please try again later."},
        {SearchOutcome::TransferFailed, "EODHD could not be reached: Forbidden."},
    };
    for (const auto& c : cases) {
        SearchAnswer answer;
        answer.outcome = c.outcome;
        // Status and detail are set for every case, although only some of the messages use them.
        answer.status = 503;
        answer.detail = "Forbidden.";
        EXPECT_EQ(SearchFailureMessage(answer, S::EodHd, "English"), c.english);
        const std::string dutch = SearchFailureMessage(answer, S::EodHd, "Nederlands");
        EXPECT_FALSE(dutch.empty());
        EXPECT_NE(dutch, c.english);
        EXPECT_NE(dutch.find("EODHD"), std::string::npos);
    }
    SearchAnswer found;
    found.outcome = SearchOutcome::NothingFound;
    EXPECT_EQ(SearchFailureMessage(found, S::Tiingo, "English"), "");
}

// CountSearchRequest adds one to the account of the searched service. The sum over all three
// accounts being 1 shows that no other account is touched.
TEST(SearchCounting, ASearchCountsAgainstItsOwnService) {
    const std::pair<SearchService, DownloadSource> cases[] = {
        {S::Tiingo, kTiingoSource},
        {S::AlphaVantage, kAlphaVantageSource},
        {S::EodHd, kEodhdSource},
    };
    for (const auto& [service, source] : cases) {
        Settings settings;
        settings.sourceSetting = "Market Data";  // the download source plays no part
        CountSearchRequest(service, settings);
        EXPECT_EQ(settings.Account(source).count, 1);
        EXPECT_EQ(settings.Account(kTiingoSource).count + settings.Account(kAlphaVantageSource).count +
                      settings.Account(kEodhdSource).count,
                  1);
    }
}

// Searches over HTTP against servicesim on loopback.
class TickerSearchOverHttp : public ::testing::Test {
protected:
    // Reports whether the servicesim program exists; the tests that need it skip themselves
    // otherwise.
    static bool SimulatorBuilt() { return std::filesystem::exists(test::ServiceSimProcess::DefaultProgram()); }

    // Builds a request aimed at the simulator's base URL. The key defaults to "demo", the key that
    // every simulator in these tests is started with.
    SearchRequest Request(const test::ServiceSimProcess& sim, SearchService service, const std::string& text,
                          const std::string& key = "demo") {
        SearchRequest request;
        request.service = service;
        request.text = text;
        request.apiKey = key;
        request.base = sim.baseUrl();
        request.userAgent = "tallyvane-test";
        return request;
    }
    // Collects the reports that RunTickerSearch sends to the error sink; each test checks that
    // they are either absent or exactly the expected ones.
    test::RecordingErrorSink errors;
};

TEST_F(TickerSearchOverHttp, EachServiceFindsAndExplains) {
    if (!SimulatorBuilt()) GTEST_SKIP() << "servicesim is not built";
    // A limit of 1 per service lets exactly one accepted request through. After that, the next
    // request with the right key gets LimitReached.
    test::ServiceSimProcess sim(
        {"--key", "demo", "--limit", "tiingo=1", "--limit", "alphavantage=1", "--limit", "eodhd=1"});
    struct Case {
        SearchService service;
        const char* appleCode;
    };
    const Case cases[] = {
        {S::Tiingo, "AAPL"},
        {S::AlphaVantage, "AAPL"},
        {S::EodHd, "AAPL.US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(SearchServiceName(c.service)));
        // The one allowed request.
        const SearchAnswer found = RunTickerSearch(Request(sim, c.service, "apple inc"), errors);
        ASSERT_EQ(found.outcome, SearchOutcome::Found) << found.detail;
        ASSERT_EQ(found.matches.size(), 1u);
        EXPECT_EQ(found.matches[0].code, c.appleCode);
        EXPECT_EQ(found.matches[0].name, "Apple Inc");
        EXPECT_FALSE(found.matches[0].type.empty());

        // A wrong key gives KeyRefused even though it comes second. The right key then still hits
        // LimitReached, so the refused request did not take the allowance for itself.
        EXPECT_EQ(RunTickerSearch(Request(sim, c.service, "apple", "wrong"), errors).outcome,
                  SearchOutcome::KeyRefused);
        EXPECT_EQ(RunTickerSearch(Request(sim, c.service, "apple"), errors).outcome, SearchOutcome::LimitReached);
        // An empty key gives NoKey, whatever the limit.
        EXPECT_EQ(RunTickerSearch(Request(sim, c.service, "apple", ""), errors).outcome, SearchOutcome::NoKey);
    }
    // None of the outcomes above (found, refused, limit, no key) is reported to the error sink.
    EXPECT_TRUE(errors.reports.empty());
}

// The simulator runs without limits here. A search without a match is NothingFound, and Answered()
// is true for it, so an empty result still counts as an answer.
TEST_F(TickerSearchOverHttp, NoMatchIsNothingFound) {
    if (!SimulatorBuilt()) GTEST_SKIP() << "servicesim is not built";
    test::ServiceSimProcess sim({"--key", "demo"});
    for (const auto service : {S::Tiingo, S::AlphaVantage, S::EodHd}) {
        const SearchAnswer answer = RunTickerSearch(Request(sim, service, "no such company"), errors);
        EXPECT_EQ(answer.outcome, SearchOutcome::NothingFound) << SearchServiceName(service) << answer.detail;
        EXPECT_TRUE(answer.Answered());
    }
}

TEST_F(TickerSearchOverHttp, WebPagesSilenceAndClosedPortsAreExplained) {
    test::LoopbackHttpServer portal;
    // The portal answers every path with a login page and status 200, which must be read as
    // WebPage and not as search results.
    portal.server().Get(R"(/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.status = 200;
        response.set_content("<!DOCTYPE html><html><body>Please log in</body></html>", "text/html");
    });
    portal.Start();
    SearchRequest request;
    request.service = S::AlphaVantage;
    request.text = "apple";
    request.apiKey = "secret-key";
    request.base = portal.Url("");
    EXPECT_EQ(RunTickerSearch(request, errors).outcome, SearchOutcome::WebPage);

    // A port that takes the connection and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so bind takes a free loopback port, and getsockname below reads
    // which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening lets connections complete in the backlog, but nothing ever accepts or reads them,
    // so the client gets connected and then no answer.
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    request.base = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // A low-speed timeout of one second keeps the wait short before the silence is reported as
    // TimedOut.
    request.lowSpeedTimeoutSeconds = 1;
    const SearchAnswer silence = RunTickerSearch(request, errors);
    EXPECT_EQ(silence.outcome, SearchOutcome::TimedOut);

    // The same port closed: nobody there.
    ::close(silent);
    const SearchAnswer closed = RunTickerSearch(request, errors);
    EXPECT_EQ(closed.outcome, SearchOutcome::TransferFailed);
    EXPECT_FALSE(SearchFailureMessage(closed, S::AlphaVantage, "English").empty());

    // Failed transfers go to the error log without the key.
    ASSERT_EQ(errors.reports.size(), 2u);
    // Neither the details nor the error description of a report may contain the API key, even
    // though the key is part of the request URL.
    for (const auto& report : errors.reports) {
        EXPECT_EQ(report.procedure, "DownloadBas.GetHist");
        EXPECT_EQ(report.details.find("secret-key"), std::string::npos);
        EXPECT_EQ(report.error.description.find("secret-key"), std::string::npos);
    }
}

}  // namespace
}  // namespace tv
