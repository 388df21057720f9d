// The fund outcome phase: what becomes of one fund's answer.

#include "app/RunPhases.h"
#include "base/MaskSecrets.h"
#include "download/AnswerLayout.h"
#include "download/HttpTransfer.h"
#include "download/ServiceErrors.h"
#include "download/UsageCounters.h"

namespace tv {
namespace {

// What the user and the logs are told about a fund that brought no quotes:
// why no answer came, or what the service's answer means.
std::string FailureText(const FetchResult& fetched, const std::string& maskedAnswer, DownloadSource source,
                        AnswerFormat expected, const LanguageTable& texts, const std::string& language) {
    // Checked in a fixed order: the three transfer flags come before the error text, so a client
    // that never started, an unknown host or a refused redirect gets its own wording even when
    // error is also set.
    const bool expectsCsv = expected == AnswerFormat::Csv;
    if (fetched.clientNotStarted) return Own("ClientNotStarted", language, maskedAnswer);
    if (fetched.hostNotFound) return Own("HostNotFound", language, maskedAnswer);
    if (fetched.redirectRefused) return Own("RedirectRefused", language, maskedAnswer);
    // Any other transfer error has no HTTP answer to judge, so the masked error text is the whole
    // explanation.
    if (!fetched.error.empty()) return maskedAnswer;
    // Only a 2xx status can earn the "not CSV" or "not JSON" wording: e.g. 204 counts as success,
    // 301 or 503 do not.
    const bool success = fetched.status >= 200 && fetched.status <= 299;
    // A notice in JSON speaks for itself; a page of another kind (HTML) is
    // named for what it is not.
    if (success && KnownServiceError(maskedAnswer, texts).empty() && !LooksLikeJson(fetched.body) &&
        !HasExpectedLayout(fetched.body, source, expected))
        return OwnText(expectsCsv ? "AnswerNotCsv" : "AnswerNotJson", language) + " " +
               QuoteServiceAnswer(maskedAnswer);
    // A non-2xx status, a recognised service error, a JSON notice or a body with the expected
    // layout all come back as the masked answer itself.
    return maskedAnswer;
}

// The settings key of the limit a run waits for.
std::string_view LimitName(const LimitWait& wait, const ServiceProfile& profile) {
    // An hourly wait names the per-hour limit and any other window the per-minute one; a profile
    // without that limit gives an empty name.
    const RateLimitKey* limit = wait.window == LimitWait::Window::Hour ? profile.perHourLimit : profile.perMinuteLimit;
    return limit != nullptr ? limit->name : std::string_view();
}

std::string LimitWaitMessage(const LimitWait& wait, const ServiceProfile& profile, const Clock& now,
                             const std::string& language) {
    // The resume time is the clock's now plus the wait, in local time, each field padded to two
    // digits: e.g. 14:58:30 plus a 90-second wait shows 15:00:00.
    const LocalDateTime resume = ToLocal(now() + wait.wait);
    const std::string time = fmt::format("{:02}:{:02}:{:02}", resume.hour, resume.minute, resume.second);
    return Own(wait.window == LimitWait::Window::Hour ? "LimitWaitHour" : "LimitWaitMinute", language, wait.limit,
               LimitName(wait, profile), time);
}

}  // namespace

// The secret list is built once here and is used by Failed and HandleWholeHistory to mask answers
// and URLs before they are shown or logged.
FundOutcomeHandler::FundOutcomeHandler(RunEnvironment& run, const PreparedRun& prepared, const LanguageTable& texts,
                                       RawDownloadFile& raw, ConversionPipeline& pipeline, FetchedFunds& fetched)
    : run_(run),
      prepared_(prepared),
      texts_(texts),
      raw_(raw),
      pipeline_(pipeline),
      fetched_(fetched),
      secrets_(SettingsSecrets(run.settings)) {}

void FundOutcomeHandler::Handle(std::size_t index, const FundJob& job, const FundOutcome& outcome) {
    run_.ui.SetActivity(
        fmt::format("{} {}  -  {}", texts_.Line(TextId::Downloading), " " + std::to_string(index), job.fundText));
    const FetchResult& fetched = outcome.result;
    // Rate-limit headers are read before the status is dispatched, for any outcome that carried
    // headers, so the counters also follow failed answers.
    if (!fetched.headers.empty()) ReadRateLimitHeaders(fetched.headers, run_.request, run_.settings);
    switch (outcome.status) {
        case FundStatus::Good:
            Good(index, job, fetched);
            break;
        case FundStatus::Failed:
            Failed(index, job, fetched);
            break;
        case FundStatus::NotRequested:
            NotRequested(index, job);
            break;
        // Skipped only marks the fund as not requested, with no reason and no failed-fund report,
        // unlike NotRequested.
        case FundStatus::Skipped:
            fetched_.report.SetOutcome(index, FundResult::NotRequested);
            break;
        // Stopped records nothing; ShowProgress still counts the fund as handled but sends no
        // progress event for it.
        case FundStatus::Stopped:
            break;
    }
    ShowProgress(index, job, outcome.status);
}

// A usable answer goes to the raw file and is converted while the next answers download.
void FundOutcomeHandler::Good(std::size_t index, const FundJob& job, const FetchResult& fetched) {
    const std::string& language = run_.settings.language;
    // Nothing is counted or converted unless the answer first reached the raw file.
    if (raw_.AppendRecord(job.fundText, fetched.body, run_.errors)) {
        // A shared request was counted once, when it came.
        if (!job.answered) CountRequest(run_.request, run_.settings);
        // The boolean that MergeOrFetchAgain returns is not needed here: a fund set aside is
        // finished later by HandleWholeHistory or MergeFirstAnswersLeft.
        if (prepared_.update.active)
            MergeOrFetchAgain(index, job, fetched);
        else
            HandOver(index, job, fetched.body, FileWrite::AsSettings);
        return;
    }
    fetched_.report.SetOutcome(index, FundResult::ServiceError, OwnText("RawFileNotWrittenReason", language));
    // The temporary folder is full or gone: asking for more only costs the
    // user's allowance. Stop, and keep what was saved.
    ++fetched_.unsaved;
    ReportFailedFund(job.fundText, OwnText("RawFileNotWrittenReason", language), run_.settings, run_.missing, run_.ui,
                     texts_);
    // exchange returns the flag's old value, so only the first fund whose record the raw file
    // refuses shows the message and stops fetching; later ones are only reported.
    if (!run_.stop.FetchingFlag().exchange(true)) run_.ui.ShowMessage(Own("RawFileNotWritten", language, raw_.path()));
}

void FundOutcomeHandler::HandOver(std::size_t index, const FundJob& job, const std::string& answer, FileWrite write,
                                  std::string reason) {
    // The pipeline entry and the handedOver index are pushed together, so handedOver[k] names the
    // fund of the pipeline's k-th entry when the conversions are recorded.
    pipeline_.Add(job.fundText, answer, write);
    fetched_.handedOver.push_back(index);
    fetched_.report.SetOutcome(index, FundResult::Written, std::move(reason));
}

bool FundOutcomeHandler::MergeOrFetchAgain(std::size_t index, const FundJob& job, const FetchResult& fetched) {
    const std::string& language = run_.settings.language;
    const FundUpdate& update = prepared_.update.funds[index];
    const ExistingFile& file = update.file;
    // No file (or one the layout cannot read): the whole range was asked
    // for, and the file is written as the settings say.
    if (file.state != ExistingFile::State::Read) {
        // The stored reason tells the report why the whole range was asked for.
        HandOver(index, job, fetched.body, FileWrite::AsSettings, prepared_.update.reasons[index]);
        return true;
    }
    const std::vector<std::string> lines = StandardLinesOf(job.fundText, fetched.body, run_.settings, run_.request);
    // An answer without quotes never touches the file.
    if (lines.empty()) {
        fetched_.report.SetOutcome(index, FundResult::NoData, Own("Update.NothingNew", language, file.path));
        return true;
    }
    // An answer that does not fit the existing file is set aside only when a whole-range URL
    // exists; otherwise it is merged all the same.
    std::string why = WhyFetchAgain(lines, fetched.body, prepared_.plan.source, file, language);
    if (!why.empty() && !update.fullUrl.empty()) {
        // The first answer is kept in the entry so it can still be merged if the second request
        // fails or is never made.
        fetched_.fetchAgain.push_back({index, std::move(why), fetched.body});
        return false;
    }
    std::string reason;
    // Days the file has but the answer lacks are kept and noted: one day is named alone, three
    // days give the count 3 with the first and last joined by " ... ".
    if (const auto missing = DatesMissingFromAnswer(lines, file, prepared_.plan.funds[index].dates); !missing.empty())
        reason = Own("Update.DaysKept", language, missing.size(),
                     missing.size() == 1 ? missing.front() : missing.front() + " ... " + missing.back());
    HandOver(index, job, fetched.body, FileWrite::MergeIntoFile, std::move(reason));
    return true;
}

void FundOutcomeHandler::MergeFirstAnswersLeft() {
    for (FetchedFunds::FetchAgain& fund : fetched_.fetchAgain) {
        // The handled flag makes this loop and HandleWholeHistory hand each set-aside fund over at
        // most once, whichever runs first.
        if (fund.handled) continue;
        fund.handled = true;
        HandOver(fund.index, prepared_.jobs[fund.index], fund.firstAnswer, FileWrite::MergeIntoFile);
    }
}

void FundOutcomeHandler::HandleWholeHistory(std::size_t again, const FundOutcome& outcome) {
    FetchedFunds::FetchAgain& fund = fetched_.fetchAgain[again];
    if (fund.handled) return;
    fund.handled = true;
    const FundJob& job = prepared_.jobs[fund.index];
    const FetchResult& fetched = outcome.result;
    if (!fetched.headers.empty()) ReadRateLimitHeaders(fetched.headers, run_.request, run_.settings);
    // A good answer the raw file refuses takes the else branch, so the first answer is merged.
    if (outcome.status == FundStatus::Good && raw_.AppendRecord(job.fundText, fetched.body, run_.errors)) {
        // The whole-history request is always the fund's own, so it is counted here with no check
        // of answered.
        CountRequest(run_.request, run_.settings);
        HandOver(fund.index, job, fetched.body, FileWrite::ReplaceFile, fund.why);
    } else {
        // The new days of the first answer are not lost: they are merged as usual.
        const std::string& answer = fetched.error.empty() ? fetched.body : fetched.error;
        // The error text is preferred to the body; when both are empty the failure reads "HTTP"
        // and the status, e.g. "HTTP 503".
        const std::string failure =
            answer.empty() ? fmt::format("HTTP {}", fetched.status)
                           : ExplainForPerson(MaskKnownSecrets(answer, secrets_), texts_, run_.settings.language);
        HandOver(fund.index, job, fund.firstAnswer, FileWrite::MergeIntoFile,
                 Own("Update.RefetchFailed", run_.settings.language, fund.why, failure));
    }
    // The usage label is refreshed after each second request, as ShowProgress does for first
    // requests.
    fetched_.usage = ShowUsage(run_.request, run_.settings, texts_);
    run_.ui.SetUsage(fetched_.usage);
}

void FundOutcomeHandler::Failed(std::size_t index, const FundJob& job, const FetchResult& fetched) {
    const std::string& language = run_.settings.language;
    // The transfer error, when there is one, stands in for the body and is masked before anything
    // else uses it.
    const std::string answer = MaskKnownSecrets(fetched.error.empty() ? fetched.body : fetched.error, secrets_);
    const std::string failure =
        FailureText(fetched, answer, prepared_.plan.source, prepared_.plan.expected, texts_, language);
    // A transfer that brought no answer also goes to the error sink, with the masked URL as
    // details.
    if (!fetched.error.empty()) {
        // No answer at all: the transfer failed or timed out.
        ErrorReport report;
        report.error = {fetched.timedOut ? kErrorTransferTimedOut : kErrorTransferFailed, failure};
        report.procedure = "DownloadBas.GetHist";
        report.details = MaskKnownSecrets(MaskSecretsInUrl(job.url), secrets_);
        run_.errors.HandleError(report);
    }
    ReportFailedFund(job.fundText, failure, run_.settings, run_.missing, run_.ui, texts_);
    std::string explained = ExplainForPerson(failure, texts_, language);
    // A fund with a readable file that got no data is told its file stays as it was.
    const FundResult outcome = OutcomeOfUnusableAnswer(fetched, prepared_.plan.source);
    // Fetching only new days: a fund's file is never touched by a failed request.
    if (outcome == FundResult::NoData && prepared_.update.active &&
        prepared_.update.funds[index].file.state == ExistingFile::State::Read)
        explained += " " + Own("Update.NothingNew", language, prepared_.update.funds[index].file.path);
    fetched_.report.SetOutcome(index, outcome, explained);
    // The error handler has already said why a transfer failed.
    if (run_.ui.IsUnattended() && fetched.error.empty())
        run_.ui.ShowMessage(fmt::format("{}: {}", job.fundText, explained));
}

void FundOutcomeHandler::NotRequested(std::size_t index, const FundJob& job) {
    // The fund waits in the resume file for another day (KeepFundsLeft).
    const std::string& language = run_.settings.language;
    // The hint tells the user the fund can be asked for again later.
    const std::string reason = OwnText("NotRequestedReason", language) + " " + OwnText("Resume.Hint", language);
    ReportFailedFund(job.fundText, reason, run_.settings, run_.missing, run_.ui, texts_);
    fetched_.report.SetOutcome(index, FundResult::NotRequested, reason);
}

void FundOutcomeHandler::ShowProgress(std::size_t index, const FundJob& job, FundStatus status) {
    UserInterface& ui = run_.ui;
    const std::size_t funds = prepared_.jobs.size();
    // Skipped and stopped funds sent no request of their own, so the usage label is left as it is.
    if (status != FundStatus::Skipped && status != FundStatus::Stopped) {
        fetched_.usage = ShowUsage(run_.request, run_.settings, texts_);
        ui.SetUsage(fetched_.usage);
    }
    // The bar's total is the number of funds plus one, so handling every fund never fills it.
    ui.SetProgress(static_cast<long>(++fetched_.handled), static_cast<long>(funds) + 1);
    if (status == FundStatus::Stopped) return;
    RunProgress event;
    // The progress event numbers funds from one, while the report is indexed from zero.
    event.fund = index + 1;
    event.funds = funds;
    event.fundText = job.fundText;
    // This reads the result Handle just set, so ShowProgress must run after the outcome is
    // recorded.
    event.result = fetched_.report.report().funds[index].result;
    ui.ReportProgress(event);
}

void FundOutcomeHandler::AnnounceLimitWait(const LimitWait& wait) {
    run_.ui.SetActivity(LimitWaitMessage(wait, *prepared_.profile, run_.now, run_.settings.language));
    RunProgress event;
    event.phase = RunProgress::Phase::WaitingForLimit;
    event.funds = prepared_.jobs.size();
    event.fund = fetched_.handled;
    // The clock is read again here, so resumeAt can differ slightly from the time shown in the
    // activity line.
    event.resumeAt = run_.now() + wait.wait;
    run_.ui.ReportProgress(event);
}

}  // namespace tv
