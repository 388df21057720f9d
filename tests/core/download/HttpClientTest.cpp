/*
 * Checks HttpClient against local servers: a cpp-httplib server for ordinary answers, and a raw
 * socket server where the exact status line or the request bytes matter. Each test starts its
 * server, runs one or more Get calls and inspects the returned HttpResponse: completed(), status,
 * reason, headers, body, errorText and the timedOut, aborted, tooLarge and redirectRefused flags.
 * Tests that stream an answer hold the handler on a Gate and open it only after Get returns, so
 * the handler can finish and the server can stop. Where a key sits in the query string, the tests
 * expect errorText to show it masked.
 */
#include "download/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/download/HttpTestServers.h"

namespace tv {
namespace {

using test::LoopbackHttpServer;
using test::RawHttpServer;

// Lets a handler hold its answer back until the test lets go.
class Gate {
public:
    // The flag is set under the mutex before notifying, so a waiter checking its predicate cannot
    // miss the change.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits until opened; the bound only keeps a broken test from hanging.
    void WaitOpen() {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups and an Open that ran before the wait began.
        changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_ and never reset, so once opened every later WaitOpen returns at once.
    bool open_ = false;
};

TEST(HttpClient, ReadsStatusReasonHeadersAndBody) {
    LoopbackHttpServer server;
    server.server().Get("/quotes", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("x-api-ratelimit-remaining", "95");
        res.set_content("date,close\r\n", "text/csv");
    });
    server.Start();
    HttpClient client;
    const HttpResponse response = client.Get(server.Url("/quotes"));
    EXPECT_TRUE(response.completed()) << response.errorText;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.reason, "OK");
    EXPECT_EQ(response.body, "date,close\r\n");
    // Headers come back as one raw block of CRLF-ended lines, so the test looks for the whole line
    // with the name in the case the handler set.
    EXPECT_NE(response.headers.find("x-api-ratelimit-remaining: 95\r\n"), std::string::npos) << response.headers;
}

TEST(HttpClient, ErrorStatusesStillCarryTheirBody) {
    LoopbackHttpServer server;
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("{\"detail\":\"Not found.\"}", "application/json");
    });
    server.Start();
    HttpClient client;
    const HttpResponse response = client.Get(server.Url("/missing"));
    // A 404 still counts as completed: completed() tracks whether the transfer finished, not
    // whether the status was a success.
    EXPECT_TRUE(response.completed());
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, "{\"detail\":\"Not found.\"}");
}

TEST(HttpClient, AStatusLineWithoutReasonIsRead) {
    // The status line has a blank after the code and no reason phrase; Content-Length and
    // Connection: close tell the client where the body ends.
    RawHttpServer server("HTTP/1.1 200 \r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    HttpClient client;
    const HttpResponse response = client.Get(server.Url("/"));
    EXPECT_TRUE(response.completed()) << response.errorText;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.reason, "");
    EXPECT_EQ(response.body, "ok");
}

TEST(HttpClient, SendsTheHeadersInTheGivenOrderAndAsksForCompression) {
    RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    HttpClient client;
    client.Get(server.Url("/x"), {{"User-Agent", "tallyvane0.1 "},
                                  {"Accept", "*/*"},
                                  {"cache-control", "no-cache"},
                                  {"Referer", "same-Origin"}});
    // request() joins the server thread, so the whole request head has arrived before the searches
    // below.
    const std::string& request = server.request();
    // Each pattern starts with CRLF so it matches only a header that begins a line, not the same
    // text inside another header.
    const auto agent = request.find("\r\nUser-Agent: tallyvane0.1 \r\n");
    const auto accept = request.find("\r\nAccept: */*\r\n");
    const auto cache = request.find("\r\ncache-control: no-cache\r\n");
    const auto referer = request.find("\r\nReferer: same-Origin\r\n");
    ASSERT_NE(agent, std::string::npos) << request;
    ASSERT_NE(accept, std::string::npos) << request;
    ASSERT_NE(cache, std::string::npos) << request;
    ASSERT_NE(referer, std::string::npos) << request;
    // Pairwise comparison of the four positions proves they were sent in the given order.
    EXPECT_LT(agent, accept);
    EXPECT_LT(accept, cache);
    EXPECT_LT(cache, referer);
    // No Accept-Encoding was passed in, so the client must have added it itself.
    EXPECT_NE(request.find("Accept-Encoding: "), std::string::npos);
    EXPECT_EQ(request.find("\r\nAccept: */*\r\n", accept + 1), std::string::npos);  // no second Accept
}

TEST(HttpClient, DecodesGzipAnswers) {
    // "date,close\r\n2024-01-02,185.64\r\n", gzip-compressed.
    static const unsigned char kGzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xff, 0x4b, 0x49, 0x2c,
                                          0x49, 0xd5, 0x49, 0xce, 0xc9, 0x2f, 0x4e, 0xe5, 0xe5, 0x32, 0x32, 0x30, 0x32,
                                          0xd1, 0x35, 0x30, 0xd4, 0x35, 0x30, 0xd2, 0x31, 0xb4, 0x30, 0xd5, 0x33, 0x33,
                                          0xe1, 0xe5, 0x02, 0x00, 0xdb, 0xa7, 0x93, 0x77, 0x1f, 0x00, 0x00, 0x00};
    LoopbackHttpServer server;
    std::string acceptEncoding;
    // The header is captured by reference and read only after Get returns, when the handler has
    // already run.
    server.server().Get("/gz", [&](const httplib::Request& req, httplib::Response& res) {
        acceptEncoding = req.get_header_value("Accept-Encoding");
        res.set_header("Content-Encoding", "gzip");
        // The compressed bytes go out unchanged with a gzip Content-Encoding, so the plain body
        // checked at the end can only come from decoding in the client.
        res.set_content(std::string(reinterpret_cast<const char*>(kGzip), sizeof kGzip), "text/csv");
    });
    server.Start();
    HttpClient client;
    const HttpResponse response = client.Get(server.Url("/gz"));
    EXPECT_TRUE(response.completed()) << response.errorText;
    EXPECT_NE(acceptEncoding.find("gzip"), std::string::npos);
    EXPECT_EQ(response.body, "date,close\r\n2024-01-02,185.64\r\n");
}

TEST(HttpClient, AStalledAnswerEndsWithATimeOut) {
    Gate gate;
    LoopbackHttpServer server;
    server.server().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/csv", [&](std::size_t offset, httplib::DataSink& sink) {
            // The first call (offset 0) sends five bytes so the transfer is underway; the next
            // call blocks, and returning false ends the stream once the gate opens.
            if (offset == 0) return sink.write("date,", 5);
            gate.WaitOpen();  // says nothing more until the test is over
            return false;
        });
    });
    server.Start();
    HttpOptions options;
    // A limit of 1 byte per second over 1 second makes the stall after the first five bytes end
    // the transfer after about a second.
    options.lowSpeedLimitBytes = 1;
    options.lowSpeedTimeSeconds = 1;
    HttpClient client(options);
    const HttpResponse response = client.Get(server.Url("/stall?token=SECRETKEY1"));
    // Opened only after Get returns, to release the blocked handler so the server's destructor can
    // stop it.
    gate.Open();
    EXPECT_FALSE(response.completed());
    EXPECT_TRUE(response.timedOut);
    EXPECT_FALSE(response.aborted);
    // The ten-character key is replaced by eight asterisks, so the masked text does not give away
    // the key's length.
    EXPECT_NE(response.errorText.find("token=********"), std::string::npos) << response.errorText;
    EXPECT_EQ(response.errorText.find("SECRETKEY1"), std::string::npos);
}

TEST(HttpClient, TheStopFlagEndsATransferInFlight) {
    Gate gate;
    // Set by the handler once the first chunk goes out, so the stop comes mid-transfer rather than
    // before the request.
    std::atomic<bool> streaming{false};
    LoopbackHttpServer server;
    server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/csv", [&](std::size_t offset, httplib::DataSink& sink) {
            if (offset == 0) {
                streaming = true;
                return sink.write("date,", 5);
            }
            gate.WaitOpen();
            return false;
        });
    });
    server.Start();
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        while (!streaming) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop = true;  // as the Stop button does
    });
    HttpClient client;  // default time-outs: only the stop flag can end this
    // The client reads the flag through this pointer, so stop must outlive every Get on this
    // client.
    client.SetStopFlag(&stop);
    const HttpResponse response = client.Get(server.Url("/slow"));
    // Joined before the checks so the stopper thread is finished whatever the outcome.
    stopper.join();
    gate.Open();
    EXPECT_TRUE(response.aborted);
    EXPECT_FALSE(response.timedOut);
    EXPECT_FALSE(response.completed());
}

TEST(HttpClient, ASetStopFlagFetchesNothing) {
    std::atomic<int> hits{0};
    LoopbackHttpServer server;
    server.server().Get("/x", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("x", "text/plain");
    });
    server.Start();
    // Already true before the call: the test expects an aborted answer and a handler that never
    // ran.
    std::atomic<bool> stop{true};
    HttpClient client;
    client.SetStopFlag(&stop);
    EXPECT_TRUE(client.Get(server.Url("/x")).aborted);
    EXPECT_EQ(hits, 0);
}

TEST(HttpClient, AnswersAboveTheSizeCapAreRefused) {
    LoopbackHttpServer server;
    server.server().Get("/sized", [](const httplib::Request&, httplib::Response& res) {
        // This answer has a Content-Length of 5000; the chunked one below has none and never ends,
        // so the cap must also hold while bytes are counted as they arrive.
        res.set_content(std::string(5000, 'x'), "text/plain");  // announces its length
    });
    server.server().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            return sink.write(std::string(100, 'x').data(), 100);  // never ends by itself
        });
    });
    server.Start();
    HttpOptions options;
    options.maxBodyBytes = 1000;
    HttpClient client(options);
    for (const char* path : {"/sized", "/endless"}) {
        const HttpResponse response = client.Get(server.Url(path));
        EXPECT_TRUE(response.tooLarge) << path;
        // A refused answer keeps no partial body.
        EXPECT_TRUE(response.body.empty()) << path;
        // The message quotes the cap taken from maxBodyBytes.
        EXPECT_NE(response.errorText.find("larger than 1000 bytes"), std::string::npos) << response.errorText;
    }
    // An answer right at the cap is whole.
    server.server().Get("/exact", [](const httplib::Request&, httplib::Response& res) {
        // Exactly 1000 bytes equals maxBodyBytes and is still accepted, so only answers of more
        // than 1000 bytes are refused.
        res.set_content(std::string(1000, 'y'), "text/plain");
    });
    EXPECT_EQ(client.Get(server.Url("/exact")).body.size(), 1000u);
}

TEST(HttpClient, OnlyWebProtocolsAreFetched) {
    LoopbackHttpServer server;
    server.server().Get(
        "/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    server.Start();
    HttpClient client;
    for (const std::string& url : {std::string("file:///etc/passwd"), server.Url("/redirect")}) {
        const HttpResponse response = client.Get(url);
        EXPECT_FALSE(response.completed()) << url;
        // That text would appear if the local file's contents had been read.
        EXPECT_EQ(response.body.find("root:"), std::string::npos);
    }
}

// The request carries the API key: a redirect is followed within the
// service's host (scheme, host name and port), never to another one.
TEST(HttpClient, RedirectsAreFollowedWithinTheHostOnly) {
    LoopbackHttpServer elsewhere;  // another port on the same machine
    std::atomic<int> elsewhereAsked{0};
    elsewhere.server().Get("/quotes", [&](const httplib::Request&, httplib::Response& res) {
        ++elsewhereAsked;
        res.set_content("stolen", "text/plain");
    });
    elsewhere.Start();
    LoopbackHttpServer service;
    std::atomic<int> quotesAsked{0};
    service.server().Get("/quotes", [&](const httplib::Request& req, httplib::Response& res) {
        ++quotesAsked;
        res.set_content("date,close " + req.get_param_value("token"), "text/plain");
    });
    // "PORT" stands for the service's own port, known once it listens.
    const std::string elsewherePort = elsewhere.Url("").substr(std::string("http://127.0.0.1:").size());
    // Besides the loop, three routes stay on the service's host (relative, absolute, and a chain
    // of two), and three differ from it in just one part: port, host name or scheme.
    const std::map<std::string, std::string> targets = {
        {"/relative", "/quotes?token=SECRETKEY9"},
        {"/absolute", "http://127.0.0.1:PORT/quotes?token=SECRETKEY9"},
        {"/twice", "/absolute"},
        {"/other-port", "http://127.0.0.1:" + elsewherePort + "/quotes?token=SECRETKEY9"},
        {"/other-name", "http://localhost:PORT/quotes?token=SECRETKEY9"},
        {"/other-scheme", "https://127.0.0.1:PORT/quotes?token=SECRETKEY9"},
        {"/loop", "/loop"},
    };
    for (const auto& [from, to] : targets)
        service.server().Get(from, [to, &service](const httplib::Request&, httplib::Response& res) {
            std::string target = to;
            if (const auto at = target.find("PORT"); at != std::string::npos)
                target.replace(at, 4, service.Url("").substr(std::string("http://127.0.0.1:").size()));
            res.set_redirect(target);
        });
    service.Start();

    struct Case {
        const char* path;
        bool followed;
        // The start of the refused URL that errorText should name; the port is left out because it
        // changes from run to run.
        const char* refusedHost;
    };
    const Case cases[] = {
        {"/relative", true, nullptr},
        {"/absolute", true, nullptr},
        {"/twice", true, nullptr},
        {"/other-port", false, "http://127.0.0.1:"},
        {"/other-name", false, "http://localhost:"},
        {"/other-scheme", false, "https://127.0.0.1:"},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Reset per case, so a refusal case can check that the target route was never asked.
        quotesAsked = 0;
        const HttpResponse response = client.Get(service.Url(std::string(c.path) + "?token=SECRETKEY9"));
        EXPECT_EQ(response.completed(), c.followed) << response.errorText;
        EXPECT_EQ(response.redirectRefused, !c.followed);
        if (c.followed) {
            EXPECT_EQ(response.status, 200);
            // The body echoes the token query value, showing the redirect target on the service's
            // host was reached.
            EXPECT_EQ(response.body, "date,close SECRETKEY9");
        } else {
            EXPECT_EQ(quotesAsked, 0);
            EXPECT_NE(response.errorText.find(std::string("another host, ") + c.refusedHost), std::string::npos)
                << response.errorText;
            // The refused URL held the key, but errorText must show it masked.
            EXPECT_EQ(response.errorText.find("SECRETKEY9"), std::string::npos) << response.errorText;
        }
    }
    // Over all the cases, the other port was never asked.
    EXPECT_EQ(elsewhereAsked, 0);

    // The loop stays on the same host, so it fails on the redirect count rather than as a refusal.
    const HttpResponse loop = client.Get(service.Url("/loop"));
    EXPECT_FALSE(loop.completed());
    EXPECT_FALSE(loop.redirectRefused);
    EXPECT_NE(loop.errorText.find("more than 5 redirects"), std::string::npos) << loop.errorText;
}

TEST(HttpClient, ReusesTheConnectionForTheNextRequest) {
    LoopbackHttpServer server;
    // Records the client's source port for each request; the mutex is there because the handler
    // runs on server threads.
    std::vector<int> ports;
    std::mutex portsMutex;
    server.server().Get("/x", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(portsMutex);
        ports.push_back(req.remote_port);
        res.set_content("x", "text/plain");
    });
    server.Start();
    HttpShare share;
    // Both Gets share one HttpShare, so an equal source port on the server side shows the second
    // request used the same TCP connection.
    HttpClient client({}, &share);
    client.Get(server.Url("/x"));
    client.Get(server.Url("/x"));
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0], ports[1]);
}

TEST(HttpClient, ARefusedConnectionIsAClearError) {
    int port = 0;
    {
        // The probe binds port 0 so the kernel picks a free port, and its destructor closes the
        // socket, leaving nothing listening there and making the connection be refused.
        RawHttpServer probe("");  // take a free port, then give it back
        port = std::stoi(probe.Url("").substr(std::string("http://127.0.0.1:").size()));
    }
    HttpClient client;
    const HttpResponse response = client.Get("http://127.0.0.1:" + std::to_string(port) + "/q?apikey=SECRETKEY2&x=1");
    EXPECT_FALSE(response.completed());
    // Status 0 shows that no status line was received.
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.errorText.find("SECRETKEY2"), std::string::npos);
    EXPECT_NE(response.errorText.find("Cannot fetch http://127.0.0.1:"), std::string::npos) << response.errorText;
}

// A transfer that curl refuses to set up is never sent half set up: the
// answer says which option was refused, and the client goes on working.
TEST(HttpClient, ARefusedOptionEndsTheTransferWithItsName) {
    LoopbackHttpServer server;
    server.server().Get("/x",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    server.Start();
    HttpClient client;
    // curl takes no text option longer than 8,000,000 bytes.
    const std::string hugeUrl = server.Url("/x?token=SECRETKEY3&pad=") + std::string(9'000'000, 'a');
    const HttpResponse refused = client.Get(hugeUrl);
    EXPECT_FALSE(refused.completed());
    EXPECT_NE(refused.errorText.find("could not be set up (CURLOPT_URL:"), std::string::npos)
        << refused.errorText.substr(0, 400);
    // The message stays under 1000 bytes although the URL is about 9 MB, so it cannot hold the
    // whole URL.
    EXPECT_LT(refused.errorText.size(), 1000u);
    EXPECT_EQ(refused.errorText.find("SECRETKEY3"), std::string::npos);
    // The same client must still work after the refused transfer.
    const HttpResponse next = client.Get(server.Url("/x"));
    EXPECT_TRUE(next.completed()) << next.errorText;
    EXPECT_EQ(next.body, "x");
}

// An answer that trickles in fast enough for the low-speed limit still ends
// at the whole-request deadline.
TEST(HttpClient, ATricklingAnswerEndsAtTheRequestDeadline) {
    LoopbackHttpServer server;
    server.server().Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/csv", [&](std::size_t offset, httplib::DataSink& sink) {
            // At one byte per 100 ms, reaching offset 100000 would take about 10,000 seconds, so
            // only a deadline can end this in time.
            if (offset > 100000) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return sink.write("x", 1);
        });
    });
    server.Start();
    HttpOptions options;
    // Ten bytes a second is above the 1 byte per second limit, so the low-speed check never fires;
    // totalTimeoutMs ends the transfer after about a second, when roughly ten bytes have arrived.
    options.lowSpeedLimitBytes = 1;
    options.lowSpeedTimeSeconds = 5;
    options.totalTimeoutMs = 1000;
    HttpClient client(options);
    const HttpResponse response = client.Get(server.Url("/trickle"));
    EXPECT_FALSE(response.completed());
    EXPECT_TRUE(response.timedOut);
}

}  // namespace
}  // namespace tv
