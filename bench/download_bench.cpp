// Downloads a list of 200 funds from servicesim twice: one request at a
// time with a new connection for every request, and the way the program
// does it (a reused connection per worker, a few workers). Reports funds
// per second of each and the ratio; both must give the same answers.
//
//   build/bench/download_bench [funds] [latency-ms] [connect-latency-ms] [workers]
//
// The latency is added by servicesim to every answer; the connect latency
// once per new connection, standing in for the TCP and TLS handshakes of a
// real HTTPS service (about two round trips).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "download/DownloadRun.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/HttpClient.h"
#include "download/HttpTransfer.h"
#include "app/RunDownload.h"
#include "support/ServiceSimProcess.h"

namespace {

using namespace tv;

// The one-at-a-time way: a new client, hence a new connection, per request.
class NewConnectionFetcher final : public Fetcher {
public:
    explicit NewConnectionFetcher(std::string userAgent) : headers_(MakeRequestHeaders(userAgent)) {}
    FetchResult Get(const std::string& url) override {
        HttpClient client;
        const HttpResponse response = client.Get(url, headers_);
        FetchResult result;
        result.status = response.status;
        result.headers = response.headers;
        result.body = response.body;
        result.error = response.errorText;
        return result;
    }

private:
    HttpHeaders headers_;
};

struct Measured {
    double seconds = 0;
    std::size_t good = 0;
    std::size_t bodyBytes = 0;
    std::size_t bodyHash = 0;  // of all answers in fund order
};

Measured Download(const std::vector<FundJob>& jobs, const FetcherFactory& factory, int workers) {
    RunOptions options;
    options.workers = workers;
    std::atomic<bool> stop{false};
    Measured measured;
    const auto start = std::chrono::steady_clock::now();
    const RunSummary summary = FetchFunds(
        jobs, factory, [](const FetchResult& r) { return JudgeAnswer(r, true, kTiingoSource); }, options, stop,
        [&](std::size_t, const FundJob&, const FundOutcome& outcome) {
            measured.bodyBytes += outcome.result.body.size();
            measured.bodyHash = measured.bodyHash * 31 + std::hash<std::string>{}(outcome.result.body);
        });
    measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.good = summary.good;
    return measured;
}

int Arg(int argc, char** argv, int index, int fallback) { return argc > index ? std::atoi(argv[index]) : fallback; }

}  // namespace

int main(int argc, char** argv) {
    const int funds = Arg(argc, argv, 1, 200);
    const int latency = Arg(argc, argv, 2, 50);
    const int connectLatency = Arg(argc, argv, 3, 100);
    const int workers = Arg(argc, argv, 4, 4);

    tv::test::ServiceSimProcess sim({"--today", "2024-03-08", "--latency-ms", std::to_string(latency),
                                     "--connect-latency-ms", std::to_string(connectLatency)});
    std::vector<FundJob> jobs;
    for (int i = 0; i < funds; ++i) {
        const std::string code = "B" + std::to_string(1000 + i);
        jobs.push_back({"Fund " + std::to_string(i) + "," + code,
                        sim.baseUrl() + "/tiingo/daily/" + code +
                            "/prices?startDate=2024-01-02&endDate=2024-03-08&format=csv&token=demo"});
    }
    const std::string userAgent = MakeUserAgent(ProgramVersion{});

    const Measured single = Download(
        jobs, [&](const std::atomic<bool>&) { return std::make_unique<NewConnectionFetcher>(userAgent); }, 1);
    const Measured program = Download(jobs, CurlFetcherFactory(HttpOptions{}, userAgent), workers);

    std::printf("%d funds, %d ms per answer, %d ms per new connection\n", funds, latency, connectLatency);
    std::printf("one at a time, new connection each: %6.2f s  %7.1f funds/s  (%zu good)\n", single.seconds,
                funds / single.seconds, single.good);
    std::printf("reused connections, %d workers:      %6.2f s  %7.1f funds/s  (%zu good)\n", workers, program.seconds,
                funds / program.seconds, program.good);
    std::printf("ratio: %.1fx; same answers: %s (%zu bytes)\n", single.seconds / program.seconds,
                single.bodyHash == program.bodyHash ? "yes" : "NO", program.bodyBytes);
    return single.bodyHash == program.bodyHash && single.good == program.good ? 0 : 1;
}
