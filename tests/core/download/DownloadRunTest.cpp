/*
 * Drives FetchFunds with fake fetchers against a scripted service. It checks ordering, how far
 * workers run ahead, retries, used-up allowances, unknown hosts, stopping, pacing and failing
 * handlers. ScriptedService answers by URL under a mutex and counts requests. FakeFetcher sleeps a
 * per-URL delay, honours the shared stop flag and passes the request on. Judge reduces the verdict
 * to a rule on status and body text. The fixture's Run records each outcome as the handler sees it
 * and each limit wait, with hooks a test uses to act at those moments. Pacer and RetryWait are
 * tested directly with fixed times and values.
 */
#include "download/DownloadRun.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace tv {
namespace {

using std::chrono::milliseconds;

// Answers by URL from a script: each URL has a list of answers given in turn
// (the last one repeats). Latency varies so answers arrive out of order.
class ScriptedService {
public:
    // Per URL, the answers given in turn; a URL not listed here gets a 200 answer whose body
    // begins with "data".
    std::map<std::string, std::vector<FetchResult>> script;
    std::mutex mutex;
    // calls counts requests per URL and chooses the answer; total counts requests across all
    // workers.
    std::map<std::string, int> calls;
    std::atomic<int> total{0};

    FetchResult Answer(const std::string& url) {
        std::lock_guard lock(mutex);
        ++total;
        // n is this URL's count before the increment, so the first call takes answers[0].
        const int n = calls[url]++;
        const auto found = script.find(url);
        if (found == script.end()) return Ok("data for " + url);
        const auto& answers = found->second;
        // Past the end the last answer repeats: a script of {429, Ok} gives Ok on the third call
        // too.
        return answers[std::min<std::size_t>(static_cast<std::size_t>(n), answers.size() - 1)];
    }

    static FetchResult Ok(std::string body) {
        FetchResult r;
        r.status = 200;
        r.body = std::move(body);
        return r;
    }
    // -1 means no Retry-After was sent, as in the RetryWait case "not sent".
    static FetchResult Status(long status, double retryAfter = -1) {
        FetchResult r;
        r.status = status;
        r.body = "busy";
        r.retryAfterSeconds = retryAfter;
        return r;
    }
};

class FakeFetcher : public Fetcher {
public:
    FakeFetcher(ScriptedService& service, const std::atomic<bool>& stop) : service_(service), stop_(stop) {}
    FetchResult Get(const std::string& url) override {
        // A few milliseconds that differ per URL, so later funds may finish first.
        const auto delay = milliseconds(1 + static_cast<int>(std::hash<std::string>{}(url) % 7));
        std::this_thread::sleep_for(delay);
        // Stop is checked after the delay; an aborted answer is returned without the service
        // counting a request.
        if (stop_.load()) {
            FetchResult r;
            r.aborted = true;
            return r;
        }
        return service_.Answer(url);
    }

private:
    ScriptedService& service_;
    const std::atomic<bool>& stop_;
};

AnswerVerdict Judge(const FetchResult& r) {
    AnswerVerdict v;
    // A usable answer needs a 2xx status and a body starting with "data"; rfind at position 0
    // tests that prefix.
    v.usable = r.status >= 200 && r.status < 300 && r.body.rfind("data", 0) == 0;
    // Only 429 and 503 are retried, so a 500 fails on its first try.
    v.retry = r.status == 429 || r.status == 503;
    // Any body containing this phrase counts as a used-up allowance, whatever the status.
    v.allowanceExhausted = r.body.find("allowance used up") != std::string::npos;
    return v;
}

class DownloadRunTest : public ::testing::Test {
protected:
    std::vector<FundJob> Jobs(int n) {
        std::vector<FundJob> jobs;
        for (int i = 0; i < n; ++i)
            jobs.push_back({"Fund " + std::to_string(i) + ",F" + std::to_string(i), "u" + std::to_string(i)});
        return jobs;
    }
    RunSummary Run(const std::vector<FundJob>& jobs, RunOptions options = {}) {
        // Shortens the back-off to 5 ms so retry tests run quickly; any firstBackoff the caller
        // set is overwritten.
        options.firstBackoff = milliseconds(5);
        return FetchFunds(
            jobs, [this](const std::atomic<bool>& s) { return std::make_unique<FakeFetcher>(service, s); }, Judge,
            options, stop,
            [this](std::size_t index, const FundJob&, const FundOutcome& outcome) {
                // order records the index of each call, to check that the handler is called in
                // list order.
                order.push_back(index);
                outcomes.push_back(outcome);
                if (onOutcome) onOutcome(index);
            },
            [this](const LimitWait& wait) {
                // Called when pacing makes a worker wait; wait.wait is the length of the wait.
                waits.push_back(wait.wait);
                notices.push_back(wait);
                if (onWait) onWait();
            });
    }

    ScriptedService service;
    std::atomic<bool> stop{false};
    std::vector<std::size_t> order;
    std::vector<FundOutcome> outcomes;
    std::vector<milliseconds> waits;
    std::vector<LimitWait> notices;
    std::function<void(std::size_t)> onOutcome;
    std::function<void()> onWait;
};

// With no script, each fund gets its own data answer with exactly one request.
TEST_F(DownloadRunTest, FortyFundsComeBackAllAndInListOrder) {
    const auto summary = Run(Jobs(40));
    EXPECT_EQ(summary.good, 40u);
    ASSERT_EQ(order.size(), 40u);
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(outcomes[i].result.body, "data for u" + std::to_string(i));
    }
    EXPECT_EQ(service.total.load(), 40);
}

// A handler slower than the downloads (a long conversion) holds the
// workers back: the answers waiting for it stay a few, not the whole list.
TEST_F(DownloadRunTest, WorkersFetchOnlyAFewAnswersAheadOfASlowHandler) {
    std::vector<int> fetchedWhenHandled;
    onOutcome = [&](std::size_t index) {
        // Holding the handler on fund 0 for 300 ms would let three unchecked workers fetch far
        // more than six funds.
        if (index == 0) std::this_thread::sleep_for(milliseconds(300));  // the workers could fetch all 60 by now
        fetchedWhenHandled.push_back(service.total.load());
    };
    RunOptions options;
    options.workers = 3;
    options.maxAhead = 5;
    const auto summary = Run(Jobs(60), options);
    EXPECT_EQ(summary.good, 60u);
    ASSERT_EQ(fetchedWhenHandled.size(), 60u);
    // While fund 0 is handled, funds 1 to 5 may be fetched, no more.
    EXPECT_LE(fetchedWhenHandled.front(), 6);
    // Fund i's handler sees at most i + 6 requests: funds 0 to i plus the 5 that maxAhead allows
    // beyond it.
    for (std::size_t i = 0; i < fetchedWhenHandled.size(); ++i)
        EXPECT_LE(fetchedWhenHandled[i], static_cast<int>(i) + 6) << "fund " << i;
}

TEST_F(DownloadRunTest, FundWithoutUrlIsSkippedWithoutRequest) {
    auto jobs = Jobs(3);
    // An empty URL is reported as Skipped and never reaches the fetcher: three jobs give two
    // requests.
    jobs[1].url.clear();
    const auto summary = Run(jobs);
    EXPECT_EQ(summary.skipped, 1u);
    EXPECT_EQ(outcomes[1].status, FundStatus::Skipped);
    EXPECT_EQ(service.total.load(), 2);
}

TEST_F(DownloadRunTest, TooManyRequestsIsRetriedThenSucceeds) {
    // u1 gets a 429 with a 10 ms Retry-After, then data, in two tries. u2 gets two 503s with no
    // Retry-After, then data, in three tries.
    service.script["u1"] = {ScriptedService::Status(429, 0.01), ScriptedService::Ok("data late")};
    service.script["u2"] = {ScriptedService::Status(503), ScriptedService::Status(503), ScriptedService::Ok("data")};
    const auto summary = Run(Jobs(3));
    EXPECT_EQ(summary.good, 3u);
    EXPECT_EQ(outcomes[1].tries, 2);
    EXPECT_EQ(outcomes[1].result.body, "data late");
    EXPECT_EQ(outcomes[2].tries, 3);
}

TEST_F(DownloadRunTest, AtMostThreeTries) {
    // u0 answers 503 every time and fails after three tries; u1 answers 500 and fails after one.
    service.script["u0"] = {ScriptedService::Status(503)};
    service.script["u1"] = {ScriptedService::Status(500)};
    const auto summary = Run(Jobs(2));
    EXPECT_EQ(summary.failed, 2u);
    EXPECT_EQ(outcomes[0].tries, 3);
    EXPECT_EQ(outcomes[1].tries, 1);  // a server error is not retried
}

TEST_F(DownloadRunTest, UsedUpAllowanceStopsFurtherRequests) {
    FetchResult used;
    used.status = 200;
    used.body = "allowance used up";
    service.script["u3"] = {used};
    RunOptions options;
    options.workers = 1;
    // With one worker, funds 0 to 2 succeed and fund 3 gets the allowance answer and fails. Funds
    // 4 to 9 are never requested: 3 + 1 + 6 = 10 outcomes from four requests.
    const auto summary = Run(Jobs(10), options);
    EXPECT_TRUE(summary.allowanceExhausted);
    EXPECT_EQ(summary.good, 3u);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.notRequested, 6u);
    EXPECT_EQ(service.total.load(), 4);
    EXPECT_EQ(outcomes[9].status, FundStatus::NotRequested);
}

TEST_F(DownloadRunTest, StopEndsTheRunAndEveryFundIsAccountedFor) {
    onOutcome = [this](std::size_t index) {
        // stop is raised inside fund 2's handler; every one of the 20 funds still gets an outcome,
        // and the later ones end as Stopped.
        if (index == 2) stop = true;
    };
    RunOptions options;
    options.workers = 2;
    const auto summary = Run(Jobs(20), options);
    EXPECT_TRUE(summary.wasStopped);
    ASSERT_EQ(outcomes.size(), 20u);
    EXPECT_GE(summary.good, 3u);
    EXPECT_GE(summary.stopped, 10u);
    EXPECT_LT(service.total.load(), 20);
    EXPECT_EQ(outcomes[19].status, FundStatus::Stopped);
}

TEST_F(DownloadRunTest, PacingWaitsForThePerMinuteLimitAndSaysSo) {
    RunOptions options;
    options.limits.perMinute = 2;
    options.workers = 1;
    // Raising stop at the first wait ends the run without waiting a minute: two requests go, and
    // the third fund ends as Stopped.
    onWait = [this] { stop = true; };  // no test waits a minute
    const auto summary = Run(Jobs(3), options);
    ASSERT_FALSE(waits.empty());
    // The wait is over 50 s, since both requests went only milliseconds earlier and the window is
    // one minute.
    EXPECT_GT(waits.front(), milliseconds(50000));
    EXPECT_EQ(service.total.load(), 2);
    EXPECT_EQ(summary.good, 2u);
    EXPECT_EQ(summary.stopped, 1u);
}

// Four workers wait for the same per-minute limit for a few seconds: the wait
// is told once, with its limit, and Stop still ends it.
TEST_F(DownloadRunTest, LimitWaitIsToldOnceHoweverManyWorkersWait) {
    RunOptions options;
    options.limits.perMinute = 2;
    options.workers = 4;
    std::thread stopper;
    // Only the first wait notice starts the stopper thread, which raises stop after 2.5 s; with
    // four workers waiting, there must still be one notice.
    onWait = [this, &stopper] {
        if (!stopper.joinable())
            stopper = std::thread([this] {
                std::this_thread::sleep_for(milliseconds(2500));
                stop = true;
            });
    };
    const auto summary = Run(Jobs(8), options);
    // Joined before the checks, so the thread cannot outlive the fixture it writes to.
    if (stopper.joinable()) stopper.join();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, LimitWait::Window::Minute);
    EXPECT_EQ(notices[0].limit, 2);
    EXPECT_EQ(summary.good, 2u);
    EXPECT_EQ(summary.stopped, 6u);
}

TEST_F(DownloadRunTest, PerHourLimitSaysItIsTheHourly) {
    RunOptions options;
    options.limits.perHour = 1;
    options.workers = 1;
    onWait = [this] { stop = true; };
    Run(Jobs(2), options);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, LimitWait::Window::Hour);
    EXPECT_EQ(notices[0].limit, 1);
    // Over 3,500 s, because one request per hour leaves almost the whole hour to wait.
    EXPECT_GT(notices[0].wait, milliseconds(3500000));
}

// Two passes of one run that share a pacer keep to the limit together: with
// two requests a minute, the second pass's first request waits for the
// minute the first pass began.
TEST_F(DownloadRunTest, PassesSharingAPacerKeepToTheLimitTogether) {
    RunOptions options;
    options.workers = 1;
    // The pacer is shared through options, so the second Run counts the two requests of the first
    // Run.
    options.pacer = std::make_shared<Pacer>(PacingLimits{2, 0});
    const auto first = Run(Jobs(2), options);
    EXPECT_EQ(first.good, 2u);
    EXPECT_TRUE(waits.empty());
    onWait = [this] { stop = true; };
    const auto second = Run({{"Again,A", "again"}}, options);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].window, LimitWait::Window::Minute);
    EXPECT_GT(notices[0].wait, milliseconds(50000));
    EXPECT_EQ(service.total.load(), 2);
    EXPECT_EQ(second.stopped, 1u);
}

// The pacer's window slides: a request may go again once the oldest of the
// last perMinute requests is a minute old; the hourly limit counts an hour.
TEST(Pacer, WindowsSlideByTheOldestRequest) {
    using std::chrono::minutes;
    using std::chrono::seconds;
    // A default time_point serves as time zero; times are passed in, so no real clock is read.
    const Pacer::Clock::time_point start{};
    // Two requests per minute and three per hour.
    Pacer pacer(PacingLimits{2, 3});
    EXPECT_EQ(pacer.TryAcquireAt(start).wait.count(), 0);
    EXPECT_EQ(pacer.TryAcquireAt(start + seconds(10)).wait.count(), 0);
    const auto full = pacer.TryAcquireAt(start + seconds(20));
    // Requests at 0 s and 10 s fill the minute. At 20 s the oldest leaves the window at 60 s, so
    // the wait is 60 − 20 = 40 s; the refused attempt is not counted.
    EXPECT_EQ(full.wait, milliseconds(40000));
    EXPECT_EQ(full.notice.window, LimitWait::Window::Minute);
    // At 60 s the request made at 0 s has left the minute window; this is the third request of the
    // hour.
    EXPECT_EQ(pacer.TryAcquireAt(start + seconds(60)).wait.count(), 0);
    // At 5 min the minute window has room, but the requests at 0, 10 and 60 s fill the hour. The
    // oldest leaves at 60 min, 55 min later.
    const auto hourly = pacer.TryAcquireAt(start + minutes(5));
    EXPECT_EQ(hourly.notice.window, LimitWait::Window::Hour);
    EXPECT_EQ(hourly.wait, std::chrono::duration_cast<milliseconds>(minutes(55)));
    // At 60 min the 0 s request has left the hour window, so the request goes at once.
    EXPECT_EQ(pacer.TryAcquireAt(start + minutes(60)).wait.count(), 0);
}

// Retry-After comes from outside: any value is bounded before it becomes a
// number of milliseconds.
TEST(RetryWait, IsBoundedWhateverTheServiceAsks) {
    RunOptions options;
    options.firstBackoff = milliseconds(1000);
    options.longestWait = milliseconds(60000);
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double retryAfter;
        int tries;
        milliseconds expected;
    };
    // A finite, non-negative Retry-After is used, up to longestWait: 59.999 s gives 59999 ms and a
    // day gives 60 s. Otherwise the wait backs off from firstBackoff, doubling per try: 1 s, 2 s,
    // 4 s, capped at 60 s. Zero tries gives the same wait as one.
    const Case cases[] = {
        {"asked 2.5 s", 2.5, 1, milliseconds(2500)},
        {"asked 0", 0, 1, milliseconds(0)},
        {"asked just under the cap", 59.999, 1, milliseconds(59999)},
        {"asked a day", 86400, 1, milliseconds(60000)},
        {"asked more than a long long holds", 1e300, 1, milliseconds(60000)},
        {"asked forever", inf, 1, milliseconds(60000)},
        {"not a number: back-off", std::numeric_limits<double>::quiet_NaN(), 1, milliseconds(1000)},
        {"minus infinity: back-off", -inf, 2, milliseconds(2000)},
        {"not sent, third try", -1, 3, milliseconds(4000)},
        {"not sent, many tries", -1, 1000, milliseconds(60000)},
        {"not sent, no try yet", -1, 0, milliseconds(1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FetchResult result;
        result.status = 429;
        result.retryAfterSeconds = c.retryAfter;
        EXPECT_EQ(RetryWait(result, c.tries, options), c.expected);
    }
}

// Workers whose HTTP client cannot start: the funds fail with the reason,
// instead of passing for stopped.
TEST_F(DownloadRunTest, ClientThatCannotStartFailsEveryFundWithTheReason) {
    RunOptions options;
    options.workers = 3;
    const auto jobs = Jobs(5);
    const auto summary = FetchFunds(
        jobs,
        [](const std::atomic<bool>&) -> std::unique_ptr<Fetcher> { throw std::runtime_error("no transfer handle"); },
        Judge, options, stop,
        [this](std::size_t, const FundJob&, const FundOutcome& outcome) { outcomes.push_back(outcome); });
    EXPECT_EQ(summary.failed, 5u);
    EXPECT_EQ(summary.stopped, 0u);
    ASSERT_EQ(outcomes.size(), 5u);
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.status, FundStatus::Failed);
        EXPECT_NE(outcome.result.error.find("no transfer handle"), std::string::npos) << outcome.result.error;
    }
}

TEST_F(DownloadRunTest, OtherWorkersFetchWhenOneClientCannotStart) {
    RunOptions options;
    options.workers = 3;
    std::atomic<int> made{0};
    const auto summary = FetchFunds(
        Jobs(6),
        [&](const std::atomic<bool>& s) -> std::unique_ptr<Fetcher> {
            // Only the first factory call throws; the other two workers take all six funds.
            if (made++ == 0) throw std::runtime_error("no transfer handle");
            return std::make_unique<FakeFetcher>(service, s);
        },
        Judge, options, stop, [](std::size_t, const FundJob&, const FundOutcome&) {});
    EXPECT_EQ(summary.good, 6u);
}

// A host name that cannot be looked up is asked for once; the funds after it
// fail at once with the same reason.
TEST_F(DownloadRunTest, UnknownHostFailsTheRestWithoutAskingAgain) {
    FetchResult unknown;
    // Every URL answers host not found. With one worker only the first is asked, and the later
    // five fail with its copied error.
    unknown.error = "Cannot fetch http://no.such.host/u: Could not resolve host: no.such.host";
    unknown.hostNotFound = true;
    for (int i = 0; i < 6; ++i) service.script["u" + std::to_string(i)] = {unknown};
    RunOptions options;
    options.workers = 1;
    const auto summary = Run(Jobs(6), options);
    EXPECT_EQ(service.total.load(), 1);
    EXPECT_EQ(summary.failed, 6u);
    ASSERT_EQ(outcomes.size(), 6u);
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.status, FundStatus::Failed);
        EXPECT_TRUE(outcome.result.hostNotFound);
        EXPECT_EQ(outcome.result.error, unknown.error);
    }
}

TEST_F(DownloadRunTest, FailingHandlerStopsTheWorkersAndIsPassedOn) {
    onOutcome = [](std::size_t index) {
        // The handler throws at fund 1; FetchFunds raises stop and the exception reaches Run's
        // caller.
        if (index == 1) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(Run(Jobs(30)), std::runtime_error);
    EXPECT_TRUE(stop.load());
}

}  // namespace
}  // namespace tv
