#pragma once
// Fetches the funds of a run: a few transfers at once, paced by the account's
// per-minute and per-hour limits, retrying answers that say "too many
// requests" or "unavailable", and handing every answer back in the order of
// the fund list, whatever order they arrive in.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "download/Fetcher.h"
#include "download/Pacer.h"

namespace tv {

struct FundJob {
    std::string fundText;  // "name,code"
    std::string url;       // full request URL; empty: the fund is skipped without a request
    // The fund's answer when a shared request already brought it: judged
    // as it is, nothing is sent.
    std::shared_ptr<const FetchResult> answered{};
};

// How the run judges an answer.
struct AnswerVerdict {
    bool usable = false;
    bool retry = false;               // too many requests or unavailable: try again later
    bool allowanceExhausted = false;  // the day's or month's allowance is used up
};
using AnswerJudge = std::function<AnswerVerdict(const FetchResult&)>;

struct RunOptions {
    int workers = 4;
    int maxTries = 3;
    std::chrono::milliseconds firstBackoff{1000};
    std::chrono::milliseconds longestWait{60000};  // cap on a Retry-After wait
    PacingLimits limits;
    // When set, the requests are paced by this pacer (and limits is not
    // read): passes of one run that share it keep to the limits together.
    std::shared_ptr<Pacer> pacer;
    // Answers fetched ahead of the one the handler waits for (they are
    // handed over in fund order); 0: four per worker. Bounds the memory of a
    // run whatever the length of its list.
    std::size_t maxAhead = 0;
};

enum class FundStatus {
    Good,          // usable answer
    Failed,        // unusable answer or no answer (result.error says why
                   // no answer came, also when no fetcher could be made)
    Skipped,       // no URL
    NotRequested,  // the allowance was used up before its turn
    Stopped,       // the run was stopped before its turn
};

struct FundOutcome {
    FundStatus status = FundStatus::Skipped;
    FetchResult result;
    int tries = 0;
};

// Called on the calling thread, once per fund, in fund order.
using OutcomeHandler = std::function<void(std::size_t index, const FundJob& job, const FundOutcome& outcome)>;

// Tells the calling thread that the run waits for a limit. Called once per
// wait, however many workers wait for it.
using WaitNotice = std::function<void(const LimitWait& wait)>;

struct RunSummary {
    std::size_t good = 0, failed = 0, skipped = 0, notRequested = 0, stopped = 0;
    bool allowanceExhausted = false;
    bool wasStopped = false;
};

// How long to wait before asking again after a "too many requests" or
// "unavailable" answer: the service's Retry-After when it sent one, else a
// doubling back-off; never longer than options.longestWait.
std::chrono::milliseconds RetryWait(const FetchResult& result, int tries, const RunOptions& options);

// Runs every job; returns when all are handled or the stop flag ended the run.
RunSummary FetchFunds(const std::vector<FundJob>& jobs, const FetcherFactory& makeFetcher, const AnswerJudge& judge,
                      const RunOptions& options, std::atomic<bool>& stop, const OutcomeHandler& onOutcome,
                      const WaitNotice& onWait = {});

}  // namespace tv
