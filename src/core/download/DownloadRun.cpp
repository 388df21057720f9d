#include "download/DownloadRun.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace tv {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kSlice{50};

// Sleeps for the given time in short slices; false when stop came first.
bool SleepUnlessStopped(milliseconds wait, const std::atomic<bool>& stop) {
    const auto until = SteadyClock::now() + wait;
    while (!stop.load()) {
        const auto now = SteadyClock::now();
        if (now >= until) return true;
        std::this_thread::sleep_for(std::min<SteadyClock::duration>(kSlice, until - now));
    }
    return false;
}

struct SharedState {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextJob = 0;
    std::size_t handled = 0;   // outcomes taken by the handler
    std::size_t maxAhead = 1;  // jobs taken beyond the first one not yet handled
    int workersRunning = 0;
    std::vector<std::optional<FundOutcome>> outcomes;
    std::atomic<bool> exhausted{false};
    std::optional<LimitWait> waitNotice;
    std::string setupError;  // why a worker could not make its fetcher
    int workersWithoutFetcher = 0;
    std::optional<FetchResult> hostNotFound;  // the first answer that found no host
};

FundOutcome FetchOne(const FundJob& job, Fetcher& fetcher, const AnswerJudge& judge, const RunOptions& options,
                     Pacer& pacer, SharedState& shared, std::atomic<bool>& stop) {
    FundOutcome outcome;
    if (job.url.empty()) return outcome;  // Skipped
    if (job.answered) {
        outcome.result = *job.answered;
        outcome.status = judge(outcome.result).usable ? FundStatus::Good : FundStatus::Failed;
        return outcome;
    }
    const int maxTries = std::max(1, options.maxTries);
    while (true) {
        // Wait for the account's limits to allow the next request.
        for (auto pace = pacer.TryAcquire(); pace.wait.count() > 0; pace = pacer.TryAcquire()) {
            if (pace.announce) {
                std::lock_guard lock(shared.mutex);
                shared.waitNotice = pace.notice;
                shared.changed.notify_all();
            }
            if (!SleepUnlessStopped(std::min(pace.wait, milliseconds(1000)), stop)) {
                outcome.status = FundStatus::Stopped;
                return outcome;
            }
        }
        // Once the host name could not be looked up, the next lookup of the
        // same name fails the same way: the funds left fail at once.
        {
            std::lock_guard lock(shared.mutex);
            if (shared.hostNotFound) {
                outcome.result = *shared.hostNotFound;
                outcome.status = FundStatus::Failed;
                return outcome;
            }
        }
        outcome.result = fetcher.Get(job.url);
        ++outcome.tries;
        if (outcome.result.aborted || stop.load()) {
            outcome.status = FundStatus::Stopped;
            return outcome;
        }
        if (outcome.result.hostNotFound) {
            std::lock_guard lock(shared.mutex);
            if (!shared.hostNotFound) shared.hostNotFound = outcome.result;
            outcome.status = FundStatus::Failed;
            return outcome;
        }
        const AnswerVerdict verdict = judge(outcome.result);
        if (verdict.usable) {
            outcome.status = FundStatus::Good;
            return outcome;
        }
        if (verdict.allowanceExhausted) {
            shared.exhausted = true;
            outcome.status = FundStatus::Failed;
            return outcome;
        }
        if (verdict.retry && outcome.tries < maxTries) {
            if (!SleepUnlessStopped(RetryWait(outcome.result, outcome.tries, options), stop)) {
                outcome.status = FundStatus::Stopped;
                return outcome;
            }
            continue;
        }
        outcome.status = FundStatus::Failed;
        return outcome;
    }
}

void Worker(const std::vector<FundJob>& jobs, const FetcherFactory& makeFetcher, const AnswerJudge& judge,
            const RunOptions& options, Pacer& pacer, SharedState& shared, std::atomic<bool>& stop) {
    std::unique_ptr<Fetcher> fetcher;
    std::string setupError;
    try {
        fetcher = makeFetcher(stop);
        if (!fetcher) setupError = "no HTTP client";
    } catch (const std::exception& e) {
        setupError = e.what();
    } catch (...) {
        setupError = "unknown error";
    }
    if (!fetcher) {
        // The other workers may still fetch; when none can, the funds left
        // fail with this reason.
        std::lock_guard lock(shared.mutex);
        ++shared.workersWithoutFetcher;
        if (shared.setupError.empty()) shared.setupError = setupError;
    }
    while (true) {
        std::size_t index;
        {
            std::unique_lock lock(shared.mutex);
            // Far enough ahead of the handler: the answers already fetched
            // wait to be handed over, so wait for it. Stop is looked at often.
            while (!stop.load() && shared.nextJob < jobs.size() && shared.nextJob >= shared.handled + shared.maxAhead)
                shared.changed.wait_for(lock, milliseconds(200));
            if (stop.load() || shared.exhausted.load() || shared.nextJob >= jobs.size() || !fetcher) break;
            index = shared.nextJob++;
        }
        FundOutcome outcome;
        try {
            outcome = FetchOne(jobs[index], *fetcher, judge, options, pacer, shared, stop);
        } catch (const std::exception& e) {
            outcome.status = FundStatus::Failed;
            outcome.result.error = e.what();
        }
        std::lock_guard lock(shared.mutex);
        shared.outcomes[index] = std::move(outcome);
        shared.changed.notify_all();
    }
    std::lock_guard lock(shared.mutex);
    --shared.workersRunning;
    shared.changed.notify_all();
}

}  // namespace

milliseconds RetryWait(const FetchResult& result, int tries, const RunOptions& options) {
    const milliseconds longest = std::max(options.longestWait, milliseconds{0});
    const double asked = result.retryAfterSeconds;
    // Bounded while still a double: a huge, infinite or NaN value never
    // reaches the conversion to a whole number of milliseconds.
    if (asked >= 0) {
        const double longestSeconds = static_cast<double>(longest.count()) / 1000.0;
        if (!(asked < longestSeconds)) return longest;
        return std::min(milliseconds(static_cast<long long>(asked * 1000.0)), longest);
    }
    const int doublings = std::clamp(tries - 1, 0, 10);
    const milliseconds first = std::clamp(options.firstBackoff, milliseconds{0}, longest);
    return std::min<milliseconds>(first * (1LL << doublings), longest);
}

RunSummary FetchFunds(const std::vector<FundJob>& jobs, const FetcherFactory& makeFetcher, const AnswerJudge& judge,
                      const RunOptions& options, std::atomic<bool>& stop, const OutcomeHandler& onOutcome,
                      const WaitNotice& onWait) {
    RunSummary summary;
    SharedState shared;
    shared.outcomes.resize(jobs.size());
    // A pacer shared with other passes of the run, or one of this pass's own.
    std::shared_ptr<Pacer> pacer = options.pacer ? options.pacer : std::make_shared<Pacer>(options.limits);

    const int workers = static_cast<int>(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(1, options.workers)),
                                                                 1, std::max<std::size_t>(1, jobs.size())));
    std::vector<std::thread> threads;
    shared.workersRunning = workers;
    shared.maxAhead =
        std::max<std::size_t>(options.maxAhead > 0 ? options.maxAhead : 4 * static_cast<std::size_t>(workers),
                              static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(Worker, std::cref(jobs), std::cref(makeFetcher), std::cref(judge), std::cref(options),
                             std::ref(*pacer), std::ref(shared), std::ref(stop));

    const auto count = [&](FundStatus status) {
        switch (status) {
            case FundStatus::Good:
                ++summary.good;
                break;
            case FundStatus::Failed:
                ++summary.failed;
                break;
            case FundStatus::Skipped:
                ++summary.skipped;
                break;
            case FundStatus::NotRequested:
                ++summary.notRequested;
                break;
            case FundStatus::Stopped:
                ++summary.stopped;
                break;
        }
    };

    // Hand the outcomes over in fund order as they come in.
    std::size_t handled = 0;
    while (handled < jobs.size()) {
        std::optional<FundOutcome> outcome;
        std::optional<LimitWait> notice;
        {
            std::unique_lock lock(shared.mutex);
            shared.changed.wait_for(lock, milliseconds(200), [&] {
                return shared.outcomes[handled].has_value() || shared.workersRunning == 0 ||
                       shared.waitNotice.has_value();
            });
            std::swap(notice, shared.waitNotice);
            if (shared.outcomes[handled]) {
                outcome = std::move(shared.outcomes[handled]);
                shared.outcomes[handled].reset();  // its answer lives on only in outcome
                shared.handled = handled + 1;
                shared.changed.notify_all();  // a worker may take the next job
            } else if (shared.workersRunning == 0) {
                // Nobody will fetch this one any more.
                outcome.emplace();
                if (shared.exhausted.load()) {
                    outcome->status = FundStatus::NotRequested;
                } else if (!stop.load() && shared.workersWithoutFetcher == workers) {
                    outcome->status = FundStatus::Failed;
                    outcome->result.error = shared.setupError;
                    outcome->result.clientNotStarted = true;
                } else {
                    outcome->status = FundStatus::Stopped;
                }
            }
        }
        try {
            if (notice && onWait) onWait(*notice);
            if (!outcome) continue;
            count(outcome->status);
            onOutcome(handled, jobs[handled], *outcome);
        } catch (...) {
            // The handler failed: stop the workers before the failure goes on.
            stop = true;
            for (auto& thread : threads) thread.join();
            throw;
        }
        ++handled;
    }
    for (auto& thread : threads) thread.join();
    summary.allowanceExhausted = shared.exhausted.load();
    summary.wasStopped = stop.load();
    return summary;
}

}  // namespace tv
