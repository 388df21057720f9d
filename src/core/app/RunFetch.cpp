// The fetch phase: every planned fund fetched, a few at once, with the API
// key filled in only at the transfer.

#include <algorithm>

#include "app/RunPhases.h"
#include "download/ApiKeyFetcher.h"
#include "download/ServiceErrors.h"

namespace tv {
namespace {

PacingLimits LimitsFor(const ServiceProfile& profile, const Settings& s) {
    PacingLimits limits;
    limits.perHour = static_cast<int>(LimitOf(profile, profile.perHourLimit, s));
    limits.perMinute = static_cast<int>(LimitOf(profile, profile.perMinuteLimit, s));
    limits.perHour = std::max(0, limits.perHour);
    limits.perMinute = std::max(0, limits.perMinute);
    return limits;
}

// Both passes of a run (every fund, then the whole histories asked again)
// share one pacer, so that together they keep to the account's limits.
RunOptions OptionsFor(const RunEnvironment& run, const ServiceProfile& profile) {
    RunOptions options;
    options.workers = static_cast<int>(run.settings.iParallelDownloads);
    options.limits = LimitsFor(profile, run.settings);
    options.pacer = std::make_shared<Pacer>(options.limits);
    options.firstBackoff = run.firstBackoff;
    return options;
}

// The run's fetchers: the test's, or the curl client; either way the key
// joins the URL as the request is sent.
FetcherFactory FetchersFor(const RunEnvironment& run, const ServiceProfile& profile) {
    // A service that trickles its answer still ends at the request's deadline.
    HttpOptions http = run.http;
    if (run.settings.lRequestTimeOut > 0) http.totalTimeoutMs = run.settings.lRequestTimeOut * 1000;
    SetProxyAccount(http, run.settings);
    FetcherFactory makeFetcher = run.makeFetcher ? run.makeFetcher : CurlFetcherFactory(http, run.sUserAgent);
    return WithApiKeyAtSend(std::move(makeFetcher), ApiKeyOf(profile, run.settings));
}

std::vector<std::string> FundTextsOf(const std::vector<FundJob>& jobs) {
    std::vector<std::string> texts;
    texts.reserve(jobs.size());
    for (const auto& job : jobs) texts.push_back(job.fundText);
    return texts;
}

void NoteStart(FetchedFunds& fetched, const RunEnvironment& run, const ServiceProfile& profile) {
    const LocalDateTime started = ToLocal(run.now());
    fetched.report.report().started = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", started.year, started.month,
                                                  started.day, started.hour, started.minute, started.second);
    fetched.report.report().source = std::string(profile.displayName);
}

std::string UsedUpMessage(const std::string& language, std::size_t notRequested) {
    std::string text = OwnText("AllowanceUsedUp", language);
    if (notRequested == 1) text += " " + OwnText("OneFundNotRequested", language);
    if (notRequested > 1) text += " " + Own("FundsNotRequested", language, notRequested);
    return text;
}

// Fetching only new days: the funds whose answer named a split or a
// dividend, or changed a close, are asked again for the whole range, and
// that answer replaces the file. After a Stop nothing more is asked: the
// first answers are merged.
void FetchWholeHistories(const PreparedRun& prepared, FetchedFunds& fetched, FundOutcomeHandler& handler,
                         const FetcherFactory& makeFetcher, const RunOptions& options, std::atomic<bool>& stop) {
    if (fetched.fetchAgain.empty()) return;
    if (stop.load()) {
        handler.MergeFirstAnswersLeft();
        return;
    }
    std::vector<FundJob> jobs;
    for (const auto& fund : fetched.fetchAgain)
        jobs.push_back({prepared.jobs[fund.index].fundText, prepared.update.funds[fund.index].fullUrl});
    const AnswerFormat expected = prepared.plan.expected;
    const DownloadSource source = prepared.plan.source;
    const RunSummary again = FetchFunds(
        jobs, makeFetcher, [expected, source](const FetchResult& r) { return JudgeAnswer(r, expected, source); },
        options, stop,
        [&](std::size_t index, const FundJob&, const FundOutcome& outcome) {
            handler.HandleWholeHistory(index, outcome);
        },
        [&](const LimitWait& wait) { handler.AnnounceLimitWait(wait); });
    fetched.summary.allowanceExhausted = fetched.summary.allowanceExhausted || again.allowanceExhausted;
    handler.MergeFirstAnswersLeft();
}

// The funds that do not fit what is left of the allowance: not requested,
// said once, and kept for another day (KeepFundsLeft).
void HoldBack(RunEnvironment& run, const PreparedRun& prepared, FetchedFunds& fetched) {
    const std::size_t funds = prepared.jobs.size();
    if (prepared.fetchCount >= funds) return;
    const std::size_t heldBack = funds - prepared.fetchCount;
    for (std::size_t index = prepared.fetchCount; index < funds; ++index)
        fetched.report.SetOutcome(index, FundResult::NotRequested, prepared.heldBackReason);
    fetched.summary.notRequested += heldBack;
    fetched.handled += heldBack;
    const std::string& language = run.settings.language;
    const std::string note = Own("Resume.HeldBack", language, heldBack, funds, prepared.heldBackReason);
    fetched.report.report().notes.push_back(note);
    run.ui.ShowMessage(note);
    run.ui.SetProgress(static_cast<long>(fetched.handled), static_cast<long>(funds) + 1);
}

}  // namespace

FetchedFunds FetchPlannedFunds(RunEnvironment& run, const PreparedRun& prepared, const LanguageTable& texts,
                               RawDownloadFile& raw, ConversionPipeline& pipeline) {
    FetchedFunds fetched(FundTextsOf(prepared.jobs));
    fetched.funds = prepared.jobs.size();
    // Only the funds that fit what is left of the allowance are asked for.
    std::vector<FundJob> jobs(prepared.jobs.begin(),
                              prepared.jobs.begin() + static_cast<std::ptrdiff_t>(prepared.fetchCount));
    NoteStart(fetched, run, *prepared.profile);
    if (!prepared.update.note.empty()) fetched.report.report().notes.push_back(prepared.update.note);
    // A Stop that came while the run was being prepared ends it here, before the first request.
    std::atomic<bool>& stopFetching = run.stop.FetchingFlag();
    run.ui.SetProgress(0, static_cast<long>(prepared.jobs.size()) + 1);
    const FetcherFactory makeFetcher = FetchersFor(run, *prepared.profile);
    const AnswerFormat expected = prepared.plan.expected;
    const DownloadSource source = prepared.plan.source;
    FundOutcomeHandler handler(run, prepared, texts, raw, pipeline, fetched);
    const RunOptions options = OptionsFor(run, *prepared.profile);
    // The report learns what the files hold as they are written, instead of
    // reading every file back: with one file per stock file by file, with
    // the other layouts fund by fund as its lines are gathered (one file
    // per date of a single fund is read back: it holds that fund alone).
    if (run.settings.bOneFilePerStock)
        pipeline.TellWrittenTexts(fetched.report.WrittenTextsSink(run.settings));
    else if (run.settings.bAllInOne || run.request.bList)
        pipeline.TellWrittenFunds(fetched.report.WrittenFundsSink(run.settings));

    Trap loopTrap{"frmTallyvane.GetHistKoersen"};
    GuardedVoid(run.errors, loopTrap, [&] {
        // A shared request is planned for the whole group; when the run
        // does not fit what is left, the funds that fit are asked one by one.
        if (jobs.size() == prepared.jobs.size())
            FetchSharedRequests(run, prepared, jobs, fetched, makeFetcher, options, stopFetching);
        fetched.summary = FetchFunds(
            jobs, makeFetcher, [expected, source](const FetchResult& r) { return JudgeAnswer(r, expected, source); },
            options, stopFetching,
            [&](std::size_t index, const FundJob& job, const FundOutcome& outcome) {
                loopTrap.checkpoint = 10;
                loopTrap.details = fmt::format("i={}", index);
                handler.Handle(index, job, outcome);
            },
            [&](const LimitWait& wait) { handler.AnnounceLimitWait(wait); });
        loopTrap.checkpoint = 20;
        FetchWholeHistories(prepared, fetched, handler, makeFetcher, options, stopFetching);
    });
    HoldBack(run, prepared, fetched);
    raw.Close();
    fetched.summary.good -= fetched.unsaved;
    fetched.summary.failed += fetched.unsaved;
    run.ui.SetActivity("");
    return fetched;
}

void DecideAfterFetching(RunEnvironment& run, const LanguageTable& texts, const FetchedFunds& fetched,
                         RunResult& result) {
    result.fetched = fetched.summary;
    result.usage = fetched.usage;
    if (result.fetched.allowanceExhausted)
        run.ui.ShowMessage(UsedUpMessage(run.settings.language, result.fetched.notRequested));
    // Stop, a full temporary folder or a used-up allowance: the run did not get everything.
    const bool stopped = run.stop.FetchingFlag().load();
    result.endedEarly = stopped || result.fetched.allowanceExhausted || result.fetched.notRequested > 0;
    // A stopped run converts what was fetched only when the user says so.
    if (stopped) {
        if (AskSaveDownloaded(run.ui, texts))
            run.stop.KeepWriting();
        else
            result.stopped = true;
    }
}

}  // namespace tv
