/*
 * Tests the helpers that sit on top of HttpClient: IsGoodResponse judges an answer by its status
 * and body, ReadRateLimitHeaders stores the rate-limit header line into the Settings account of
 * the request's source, and MakeUserAgent builds the User-Agent text. FetchAnswer ties these
 * together: it sends the program's headers through a given client, fills the answer string and
 * reports transfer failures to an error sink. The FetchAnswer tests use a fixture, so each test
 * starts with fresh Settings, DownloadRequest and RecordingErrorSink. They expect the answer to
 * stay untouched on a failed transfer, and only true transfer failures to be reported, with the
 * key masked. The last test covers the check for an active network interface.
 */
#include "download/HttpTransfer.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/download/HttpTestServers.h"
#include "download/ConnectedState.h"
#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

using test::LoopbackHttpServer;
using test::RawHttpServer;

TEST(IsGoodResponse, JudgesByStatusCodeAndErrorWords) {
    struct Case {
        std::string answer;
        long status;
        bool good;
    };
    // The cases show that status alone is not enough: a 2xx answer is still bad when it is empty,
    // contains an error word in any letter case, or holds an empty data array under any casing of
    // the key.
    const std::vector<Case> cases = {
        {"date,open,high,low,close\r\n2024-01-02,1,2,0.5,1.5\r\n", 200, true},
        {"date,close\r\n", 203, true},
        {"", 200, false},
        {"date,close\r\n", 404, false},
        {"date,close\r\n", 500, false},
        {"date,close\r\n", 301, false},
        {"date,close\r\n", 0, false},
        {"{\"Error Message\": \"Invalid API call.\"}", 200, false},
        {"ERROR: unknown symbol", 200, false},
        {"{\"error\":\"no_data\"}", 200, false},
        {"Bad Parameters", 200, false},
        {"{\"message\":\"Unauthenticated.\"}", 200, false},
        {"<title>Pagina niet gevonden - Tallyvane</title>", 200, false},
        {"{\"pagination\":{},\"data\":[]}", 200, false},
        {"{\"pagination\": {},\n  \"data\": [ ]\n}", 200, false},
        {"{\"data\":[{\"close\":1.5}]}", 200, true},
        {"{\"Data\": []}", 200, false},
        {"{\"data\":[1],\"DATA\":[]}", 200, false},
        {std::string(300000, 'x') + "Unauthenticated", 200, false},
        {"date,close\r\n2024-01-02,UNAUTHENTICATE\r\n", 200, true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsGoodResponse(c.answer, c.status), c.good) << c.status << " " << c.answer;
}

TEST(ReadRateLimitHeaders, KeepsTheWholeLineOfTheSelectedSource) {
    // Both sources' header lines are present in different letter cases, so each source must pick
    // out only its own line.
    const std::string headers = "Content-Type: text/csv\r\nX-Api-Ratelimit-Remaining: 95\r\nx-quota-remaining: 880\r\n";
    struct Case {
        DownloadSource source;
        std::string dataLine, stackLine;
    };
    // A source whose header is not read keeps "100", which the test expects as the value of a
    // fresh Settings account; the stored value is the whole header line, name included.
    const std::vector<Case> cases = {
        {kMarketDataSource, "X-Api-Ratelimit-Remaining: 95", "100"},
        {kMarketstackSource, "100", "x-quota-remaining: 880"},
        {kTiingoSource, "100", "100"},
    };
    for (const auto& c : cases) {
        Settings settings;
        DownloadRequest request;
        request.source = c.source;
        ReadRateLimitHeaders(headers, request, settings);
        EXPECT_EQ(settings.Account(kMarketDataSource).remaining, c.dataLine);
        EXPECT_EQ(settings.Account(kMarketstackSource).remaining, c.stackLine);
    }
}

TEST(MakeUserAgent, NameDirectlyFollowedByMajorAndMinor) {
    // Major 4 and minor 2 follow the name with no blank, patch 9 is left out, and one blank always
    // follows before the suffix, so an empty suffix leaves a trailing blank.
    EXPECT_EQ(MakeUserAgent(ProgramVersion{"tallyvane", 4, 2, 9, ""}), "tallyvane4.2 ");
    EXPECT_EQ(MakeUserAgent(ProgramVersion{"tallyvane", 4, 2, 9, "beta"}), "tallyvane4.2 beta");
}

class FetchAnswerTest : public ::testing::Test {
protected:
    Settings settings;
    DownloadRequest request;
    test::RecordingErrorSink errors;
};

TEST_F(FetchAnswerTest, GoodAnswerWithoutBlanksInTheUrlAndRateLimitRead) {
    LoopbackHttpServer server;
    std::string path;
    server.server().Get(R"(/v1/stocks/candles/D/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
        path = req.path;
        res.set_header("x-api-ratelimit-remaining", "95");
        res.set_content("s,t,o,h,l,c,v\r\nok,1704153600,1,2,0.5,1.5,100\r\n", "text/csv");
    });
    server.Start();
    // The comment below shows why the client is declared after the server: locals are destroyed in
    // reverse order.
    HttpClient client;  // closed before the server, which waits for open connections
    request.source = kMarketDataSource;
    std::string answer;
    // The symbol in the URL contains a blank, and the server must receive it with the blank
    // removed.
    EXPECT_TRUE(FetchAnswer(client, server.Url("/v1/stocks/candles/D/BRK B?token=K"), "tallyvane0.1 ", request,
                            settings, answer, errors));
    EXPECT_EQ(path, "/v1/stocks/candles/D/BRKB");
    EXPECT_EQ(answer, "s,t,o,h,l,c,v\r\nok,1704153600,1,2,0.5,1.5,100\r\n");
    // The stored line keeps the header name in the lower case the server sent.
    EXPECT_EQ(settings.Account(kMarketDataSource).remaining, "x-api-ratelimit-remaining: 95");
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(FetchAnswerTest, SendsTheProgramsHeadersInOrder) {
    // Content-Length 5 matches the five bytes of "a,b\r\n".
    RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\na,b\r\n");
    HttpClient client;
    std::string answer;
    // Only the User-Agent text comes from the caller; the other three headers are added by
    // FetchAnswer in a fixed order.
    EXPECT_TRUE(FetchAnswer(client, server.Url("/x"), "tallyvane0.1 ", request, settings, answer, errors));
    const std::string& sent = server.request();
    const auto agent = sent.find("\r\nUser-Agent: tallyvane0.1 \r\n");
    const auto accept = sent.find("\r\nAccept: */*\r\n");
    const auto cache = sent.find("\r\ncache-control: no-cache\r\n");
    const auto referer = sent.find("\r\nReferer: same-Origin\r\n");
    ASSERT_NE(referer, std::string::npos) << sent;
    EXPECT_TRUE(agent < accept && accept < cache && cache < referer) << sent;
}

TEST_F(FetchAnswerTest, AnHttp2StyleStatusLineWithoutReasonIsGood) {
    RawHttpServer server("HTTP/1.1 200 \r\nContent-Length: 5\r\nConnection: close\r\n\r\na,b\r\n");
    HttpClient client;
    std::string answer;
    EXPECT_TRUE(FetchAnswer(client, server.Url("/x"), "ua", request, settings, answer, errors));
    EXPECT_EQ(answer, "a,b\r\n");
}

TEST_F(FetchAnswerTest, ServiceErrorsComeBackAsAnswerWithoutAReport) {
    LoopbackHttpServer server;
    server.server().Get("/e404", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("{\"detail\":\"Not found.\"}", "application/json");
    });
    server.server().Get("/e500", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("Internal trouble", "text/plain");
    });
    server.Start();
    HttpClient client;
    for (const char* path : {"/e404", "/e500"}) {
        // Preset so the test sees that the service's error body replaced it even though
        // FetchAnswer returns false.
        std::string answer = "before";
        EXPECT_FALSE(FetchAnswer(client, server.Url(path), "ua", request, settings, answer, errors)) << path;
        EXPECT_NE(answer, "before") << path;
    }
    // Error statuses are left to the caller and raise no report.
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(FetchAnswerTest, AFailedTransferIsReportedWithTheKeyMasked) {
    int port = 0;
    {
        RawHttpServer probe("");
        port = std::stoi(probe.Url("").substr(std::string("http://127.0.0.1:").size()));
    }
    HttpClient client;
    std::string answer = "unchanged";
    EXPECT_FALSE(FetchAnswer(client, "http://127.0.0.1:" + std::to_string(port) + "/eod?api_token=SECRETKEY3", "ua",
                             request, settings, answer, errors));
    // A failed transfer leaves the answer as it was.
    EXPECT_EQ(answer, "unchanged");
    ASSERT_EQ(errors.reports.size(), 1u);
    const ErrorReport& report = errors.reports[0];
    // The report is tagged with this procedure name.
    EXPECT_EQ(report.procedure, "DownloadBas.GetHist");
    EXPECT_EQ(report.error.number, kErrorTransferFailed);
    EXPECT_EQ(report.error.description.find("SECRETKEY3"), std::string::npos) << report.error.description;
    EXPECT_EQ(report.details.find("SECRETKEY3"), std::string::npos) << report.details;
    // The details carry the URL with the key's value replaced by eight asterisks.
    EXPECT_NE(report.details.find("api_token=********"), std::string::npos);
}

TEST_F(FetchAnswerTest, ARedirectToAnotherHostIsReportedNotFollowed) {
    LoopbackHttpServer elsewhere;
    elsewhere.server().Get(
        "/eod", [](const httplib::Request&, httplib::Response& res) { res.set_content("a,b\r\n", "text/csv"); });
    elsewhere.Start();
    LoopbackHttpServer service;
    const std::string target = elsewhere.Url("/eod?api_token=SECRETKEY4");
    service.server().Get("/eod",
                         [target](const httplib::Request&, httplib::Response& res) { res.set_redirect(target); });
    service.Start();
    HttpClient client;
    std::string answer = "unchanged";
    EXPECT_FALSE(
        FetchAnswer(client, service.Url("/eod?api_token=SECRETKEY4"), "ua", request, settings, answer, errors));
    EXPECT_EQ(answer, "unchanged");
    ASSERT_EQ(errors.reports.size(), 1u);
    const ErrorReport& report = errors.reports[0];
    EXPECT_EQ(report.error.number, kErrorTransferFailed);
    EXPECT_NE(report.error.description.find("redirected to another host, " + elsewhere.Url("").substr(0, 17)),
              std::string::npos)
        << report.error.description;
    EXPECT_EQ(report.error.description.find("SECRETKEY4"), std::string::npos) << report.error.description;
}

TEST_F(FetchAnswerTest, AStoppedTransferIsNotAnError) {
    std::atomic<bool> stop{true};
    HttpClient client;
    client.SetStopFlag(&stop);
    std::string answer = "unchanged";
    // With the flag already set the transfer is aborted at once, and an abort returns false
    // without any report.
    EXPECT_FALSE(FetchAnswer(client, "http://127.0.0.1:9/x", "ua", request, settings, answer, errors));
    EXPECT_EQ(answer, "unchanged");
    EXPECT_TRUE(errors.reports.empty());
}

TEST(GetConnectedState, NeedsAnActiveInterfaceOtherThanLoopback) {
    const NetworkInterfaceState loopback{"lo", true, true, true, true};
    const NetworkInterfaceState ethernet{"eth0", true, true, false, true};
    NetworkInterfaceState down = ethernet;
    down.up = false;
    NetworkInterfaceState noCarrier = ethernet;
    noCarrier.running = false;
    NetworkInterfaceState noAddress = ethernet;
    noAddress.hasInternetAddress = false;
    // An interface counts only if it is up, running, has an internet address and is not loopback;
    // each variant below lacks exactly one of these.
    EXPECT_TRUE(HasActiveNetworkInterface({loopback, ethernet}));
    EXPECT_FALSE(HasActiveNetworkInterface({loopback}));
    EXPECT_FALSE(HasActiveNetworkInterface({loopback, down, noCarrier, noAddress}));
    EXPECT_FALSE(HasActiveNetworkInterface({}));
    // The real list always holds the loopback interface.
    const auto interfaces = ListNetworkInterfaces();
    EXPECT_TRUE(std::any_of(interfaces.begin(), interfaces.end(), [](const auto& i) { return i.loopback; }));
}

}  // namespace
}  // namespace tv
