#include "app/RunDownload.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <fmt/format.h>

#include "base/TextFile.h"
#include "base/TextLines.h"
#include "convert/FileNames.h"
#include "convert/OutputFiles.h"
#include "convert/TextSteps.h"
#include "base/MaskSecrets.h"
#include "base/StorageFolderLock.h"
#include "convert/ConversionPipeline.h"
#include "download/AnswerLayout.h"
#include "download/ApiKeySources.h"
#include "download/HttpTransfer.h"
#include "download/RawDownloadFile.h"
#include "download/ServiceProfiles.h"
#include "report/RunReportBuilder.h"
#include "download/UrlList.h"
#include "download/UsageCounters.h"
#include "i18n/Language.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace {

// The curl client as the run's fetcher.
class CurlFetcher final : public Fetcher {
public:
    CurlFetcher(const HttpOptions& options, const std::string& sUserAgent, const std::atomic<bool>& stop)
        : client_(options), headers_(MakeRequestHeaders(sUserAgent)) {
        client_.SetStopFlag(&stop);
    }

    FetchResult Get(const std::string& url) override {
        const HttpResponse response = client_.Get(RemoveBlanks(url), headers_);
        FetchResult result;
        result.status = response.status;
        result.headers = response.headers;
        result.body = response.body;
        result.error = response.errorText;
        result.timedOut = response.timedOut;
        result.aborted = response.aborted;
        result.hostNotFound = response.hostNotFound;
        result.redirectRefused = response.redirectRefused;
        result.retryAfterSeconds = RetryAfterSeconds(response.headers);
        return result;
    }

private:
    HttpClient client_;
    HttpHeaders headers_;
};

PacingLimits LimitsFor(const ServiceProfile& profile, const Settings& s) {
    PacingLimits limits;
    if (profile.perHourLimit != nullptr) limits.perHour = static_cast<int>(s.*profile.perHourLimit);
    if (profile.perMinuteLimit != nullptr) limits.perMinute = static_cast<int>(s.*profile.perMinuteLimit);
    limits.perHour = std::max(0, limits.perHour);
    limits.perMinute = std::max(0, limits.perMinute);
    return limits;
}

// "name,code" from a list line "code,name".
std::string FundText(std::string_view line) {
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return {};
    std::string_view name = line.substr(comma + 1);
    name = name.substr(0, name.find(','));
    return std::string(name) + "," + std::string(line.substr(0, comma));
}

std::string TodayText(const Clock& now) {
    const LocalDateTime t = ToLocal(now());
    return fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day);
}

// One of our own texts with its blanks filled in.
template <typename... Args>
std::string Own(std::string_view id, const std::string& language, const Args&... args) {
    return fmt::format(fmt::runtime(OwnText(id, language)), args...);
}

std::string UsedUpMessage(const std::string& language, std::size_t notRequested) {
    std::string text = OwnText("AllowanceUsedUp", language);
    if (notRequested == 1) text += " " + OwnText("OneFundNotRequested", language);
    if (notRequested > 1) text += " " + Own("FundsNotRequested", language, notRequested);
    return text;
}

std::string LimitWaitMessage(const LimitWait& wait, const ServiceProfile& profile, const Clock& now,
                             const std::string& language) {
    const LocalDateTime resume = ToLocal(now() + wait.wait);
    const std::string time = fmt::format("{:02}:{:02}:{:02}", resume.hour, resume.minute, resume.second);
    return Own(wait.window == LimitWait::Window::Hour ? "LimitWaitHour" : "LimitWaitMinute", language, wait.limit,
               profile.limitSettingName, time);
}

// What the user and the logs are told about a fund that brought no quotes:
// why no answer came, or what the service's answer means.
std::string FailureText(const FetchResult& fetched, const std::string& maskedAnswer, DownloadSource source,
                        AnswerFormat expected, const LanguageTable& texts, const std::string& language) {
    const bool expectsCsv = expected == AnswerFormat::Csv;
    if (fetched.clientNotStarted) return Own("ClientNotStarted", language, maskedAnswer);
    if (fetched.hostNotFound) return Own("HostNotFound", language, maskedAnswer);
    if (fetched.redirectRefused) return Own("RedirectRefused", language, maskedAnswer);
    if (!fetched.error.empty()) return maskedAnswer;
    const bool success = fetched.status >= 200 && fetched.status <= 299;
    // A notice in JSON speaks for itself; a page of another kind (HTML) is
    // named for what it is not.
    if (success && KnownServiceError(maskedAnswer, texts).empty() && !LooksLikeJson(fetched.body) &&
        !HasExpectedLayout(fetched.body, source, expected))
        return OwnText(expectsCsv ? "AnswerNotCsv" : "AnswerNotJson", language) + " " +
               QuoteServiceAnswer(maskedAnswer);
    return maskedAnswer;
}

// Tells what was not written: a stop (full disk, folder that cannot be
// written) with the number of files and the folder, and every file whose
// write failed otherwise.
void TellFilesNotWritten(const OutputFilesReport& report, const std::string& language, UserInterface& ui) {
    if (report.notWritten == 0 && report.stoppedBy == OutputFilesReport::Stop::None) return;
    const std::size_t files = report.written + report.notWritten;
    switch (report.stoppedBy) {
        case OutputFilesReport::Stop::DiskFull:
            ui.ShowMessage(fmt::format(fmt::runtime(OwnText("DiskFullFilesNotWritten", language)), report.folder,
                                       report.notWritten, files));
            return;
        case OutputFilesReport::Stop::NotWritable:
            ui.ShowMessage(fmt::format(fmt::runtime(OwnText("FolderNotWritableFilesNotWritten", language)),
                                       report.folder, report.notWritten, files));
            return;
        case OutputFilesReport::Stop::None:
            break;
    }
    for (const auto& file : report.failedFiles) {
        const bool kept = std::find(report.keptFiles.begin(), report.keptFiles.end(), file) != report.keptFiles.end();
        ui.ShowMessage(
            fmt::format(fmt::runtime(OwnText(kept ? "FileAppearedNotReplaced" : "FileNotWritten", language)), file));
    }
}

// The kept copy of the raw download, with the line ends and without the
// blank lines of the normalised text, in the storage folder under the raw
// file's name with the output extension. The copy's path, or empty.
std::string KeepRawCopy(const std::string& rawPath, const std::string& rawName, const Settings& settings,
                        ErrorSink& errors) {
    std::string text;
    if (rawPath.empty() || !ReadFileFromDisk(rawPath, text, errors)) return {};
    if (!Unix2DOS(text, errors)) return {};
    std::string kept = rawName;
    for (auto at = kept.find("csv"); at != std::string::npos;
         at = kept.find("csv", at + settings.strFileExtension.size()))
        kept.replace(at, 3, settings.strFileExtension);
    std::string folder = settings.strOpslagPad;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
    const std::string target = folder + kept;
    return WriteTextFile(target, WriteMode::Output, text, errors) ? target : std::string();
}

// Passes reports on and keeps the last description, to say why a write failed.
class LastErrorSink final : public ErrorSink {
public:
    explicit LastErrorSink(ErrorSink& next) : next_(next) {}
    void HandleError(const ErrorReport& report) noexcept override {
        try {
            last = report.error.description;
        } catch (...) {}
        next_.HandleError(report);
    }
    std::string last;

private:
    ErrorSink& next_;
};

// One run at a time writes to the storage folder: files appended to are read
// during the download and replaced at its end, so the folder is held from
// before the first request until the files are in place. Waiting first also
// spends none of the allowance on quotes that could not be saved. False
// (result filled in) when the run cannot go on: Stop, or still busy after
// the unattended wait. A file system without locks leaves the run as it was.
bool TakeStorageFolder(RunEnvironment& run, StorageFolderLock& lock, RunResult& result) {
    const std::string& folder = run.settings.strOpslagPad;
    const std::string& language = run.settings.strTaal;
    const bool unattended = run.ui.IsUnattended();
    const auto maxWait = unattended ? run.storageFolderWait : std::chrono::milliseconds(-1);
    const auto outcome = lock.Take(folder, maxWait, &run.stop.FetchingFlag(),
                                   [&] { run.ui.SetActivity(Own("StorageFolderBusy", language, folder)); });
    switch (outcome) {
        case StorageFolderLock::Outcome::Taken:
        case StorageFolderLock::Outcome::Unavailable:
            return true;
        case StorageFolderLock::Outcome::Stopped:
            result.cancelled = true;
            result.stopped = true;
            result.endedEarly = true;
            break;
        case StorageFolderLock::Outcome::Busy:
            run.ui.ShowMessage(Own("StorageFolderStillBusy", language, folder,
                                   std::chrono::duration_cast<std::chrono::seconds>(maxWait).count()));
            result.cancelled = true;
            result.storageFolderBusy = true;
            break;
    }
    run.ui.SetActivity("");
    return false;
}

}  // namespace

double RetryAfterSeconds(std::string_view headers) {
    constexpr std::string_view kName = "retry-after:";
    for (const auto& line : SplitLines(headers)) {
        if (line.size() <= kName.size() || LowerAscii(std::string_view(line).substr(0, kName.size())) != kName)
            continue;
        const std::string_view value = TrimBlanks(std::string_view(line).substr(kName.size()));
        if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return -1;
        unsigned long long seconds = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (error == std::errc::result_out_of_range) return 1e20;  // bounded by the caller like any long wait
        if (error != std::errc() || end != value.data() + value.size()) return -1;
        return static_cast<double>(seconds);
    }
    return -1;
}

bool AllowanceUsedUp(const FetchResult& result, DownloadSource source) {
    const ServiceProfile* profile = OfferedProfileOf(source);
    if (profile == nullptr) return false;
    if (profile->usedUpStatus != 0 && result.status == profile->usedUpStatus) return true;
    // Lowered once: an answer may be megabytes.
    const std::string body = LowerAscii(result.body);
    for (const std::string_view words : profile->usedUpWords)
        if (!words.empty() && body.find(words) != std::string::npos) return true;
    return false;
}

AnswerVerdict JudgeAnswer(const FetchResult& result, bool expectsCsv, DownloadSource source) {
    return JudgeAnswer(result, expectsCsv ? AnswerFormat::Csv : AnswerFormat::Json, source);
}

AnswerVerdict JudgeAnswer(const FetchResult& result, AnswerFormat expected, DownloadSource source) {
    AnswerVerdict verdict;
    // An allowance that is used up stays used up: asking again does not help.
    verdict.allowanceExhausted = AllowanceUsedUp(result, source);
    verdict.retry = !verdict.allowanceExhausted && (result.status == 429 || result.status == 503);
    verdict.usable = result.error.empty() && IsGoodResponse(result.body, result.status) &&
                     HasExpectedLayout(result.body, source, expected) && !verdict.allowanceExhausted;
    return verdict;
}

FetcherFactory CurlFetcherFactory(const HttpOptions& options, const std::string& sUserAgent) {
    return [options, sUserAgent](const std::atomic<bool>& stop) -> std::unique_ptr<Fetcher> {
        return std::make_unique<CurlFetcher>(options, sUserAgent, stop);
    };
}

RunChanges RunChangesOf(const Settings& settings, const MissingQuotes& missing) {
    RunChanges changes;
    for (const auto& profile : ServiceProfiles()) {
        if (profile.usage.counter != nullptr)
            changes.counters.emplace_back(profile.usage.counter, settings.*profile.usage.counter);
        if (profile.usage.remaining != nullptr)
            changes.remaining.emplace_back(profile.usage.remaining, settings.*profile.usage.remaining);
    }
    changes.sTiingoTimeCounter = settings.sTiingoTimeCounter;
    changes.bDontShowFailures = missing.bDontShowFailures;
    changes.bDontShowNoQuotes = missing.bDontShowNoQuotes;
    return changes;
}

void RunChanges::ApplyTo(Settings& settings) const {
    for (const auto& [field, value] : counters) settings.*field = value;
    for (const auto& [field, value] : remaining) settings.*field = value;
    settings.sTiingoTimeCounter = sTiingoTimeCounter;
}

namespace {

RunResult RunDownloadSteps(RunEnvironment& run);

}  // namespace

RunResult RunDownload(RunEnvironment& run) {
    RunResult result = RunDownloadSteps(run);
    result.changes = RunChangesOf(run.settings, run.missing);
    return result;
}

namespace {

RunResult RunDownloadSteps(RunEnvironment& run) {
    RunResult result;
    Settings& settings = run.settings;
    DownloadRequest& request = run.request;
    UserInterface& ui = run.ui;
    const LanguageTable texts(settings.strTaal);
    run.missing.sMissingQuotes.clear();

    if (!AnyApiKey(settings)) {
        Question question;
        question.prompt = texts.Line(TextId::NoAccountMessage) + "\r\n" + texts.Line(TextId::NoAccountMessageEnd);
        question.title = texts.Line(TextId::NoAccountTitle);
        question.icon = MsgIcon::Information;
        question.buttons = {"OK"};
        // Unattended, nobody opens the Accounts page: say where the keys were sought.
        if (ui.IsUnattended())
            ui.ShowMessage(texts.Line(TextId::NoAccountMessage) + " " + texts.Line(TextId::NoAccountMessageEnd) + "\n" +
                           NoKeyExplanation(OfferedProfileOf(request.source), settings, run.folders.sSettingsPath,
                                            run.keyringTrouble, ProcessEnvironment()));
        else
            ui.MsgCstm(question);
        result.settingsToCorrect = SettingsToCorrect::Accounts;
        result.cancelled = true;
        return result;
    }
    if (!CheckStorageFolder(settings, ui)) result.settingsToCorrect = SettingsToCorrect::StorageFolder;
    // Quotes that cannot be saved only cost the allowance: check first.
    if (!FolderIsWritable(settings.strOpslagPad)) {
        ui.ShowMessage(
            fmt::format(fmt::runtime(OwnText("StorageFolderNotWritable", settings.strTaal)), settings.strOpslagPad));
        result.cancelled = true;
        return result;
    }

    const DownloadSource source = request.source;
    const ServiceProfile* profile = OfferedProfileOf(source);
    if (profile == nullptr) {
        ui.ShowMessage(OwnText("NoSourceSelected", settings.strTaal));
        result.cancelled = true;
        return result;
    }
    // A request without its key only costs a refusal from the service.
    if (ApiKeyOf(*profile, settings).empty()) {
        ui.ShowMessage(
            NoKeyExplanation(profile, settings, run.folders.sSettingsPath, run.keyringTrouble, ProcessEnvironment()));
        result.settingsToCorrect = SettingsToCorrect::Accounts;
        result.cancelled = true;
        return result;
    }

    // The funds and their URLs, in the order of the fund list.
    long lastIndex = -1;
    std::string base;
    std::vector<std::string> urls;
    MakeUrlsForSource(request, run.errors);
    GetSourceBase(request, run.bases, lastIndex, base, urls);
    std::vector<FundJob> jobs;
    const auto addJob = [&](std::size_t i) {
        if (i >= request.aFundLines.size()) return;
        const std::string fundText = FundText(request.aFundLines[i]);
        if (fundText.empty()) return;  // a line without a comma is skipped
        const std::string url = (i < urls.size() && !urls[i].empty()) ? base + urls[i] : std::string();
        jobs.push_back({fundText, url});
    };
    if (request.bList) {
        for (std::size_t i = 0; i < request.aFundLines.size(); ++i) addJob(i);
    } else if (request.fundSelectorIndex >= 0) {
        addJob(static_cast<std::size_t>(request.fundSelectorIndex));
    }
    if (jobs.empty()) {
        ReportNothingDownloaded(true, request.bHist, settings, run.missing, run.folders, ui, texts, run.errors);
        result.cancelled = true;
        return result;
    }

    StorageFolderLock folderLock;
    if (!TakeStorageFolder(run, folderLock, result)) return result;

    RawDownloadFile raw;
    if (!raw.Create(settings.strTempPad, run.now(), run.now, run.errors)) {
        ui.ShowMessage(texts.Line(TextId::FilesNotCreated));
        result.cancelled = true;
        return result;
    }

    // Fetch, handing every answer over in list order. A Stop that came while
    // the run was being prepared ends it here, before the first request.
    std::atomic<bool>& stopFetching = run.stop.FetchingFlag();
    ui.SetProgress(0, static_cast<long>(jobs.size()) + 1);
    const std::vector<std::string> secrets = SettingsSecrets(settings);
    const AnswerFormat expected = AnswerFormatOf(*profile, request.bVandaag);
    RunOptions options;
    options.workers = static_cast<int>(settings.iParallelDownloads);
    options.limits = LimitsFor(*profile, settings);
    options.firstBackoff = run.firstBackoff;
    // A service that trickles its answer still ends at the request's deadline.
    HttpOptions http = run.http;
    if (settings.lRequestTimeOut > 0) http.totalTimeoutMs = settings.lRequestTimeOut * 1000;
    SetProxyAccount(http, settings);
    const FetcherFactory makeFetcher = run.makeFetcher ? run.makeFetcher : CurlFetcherFactory(http, run.sUserAgent);
    std::size_t handled = 0;
    std::size_t unsaved = 0;  // answers that could not be written to the raw file
    std::vector<std::string> fundTexts;
    for (const auto& job : jobs) fundTexts.push_back(job.fundText);
    RunReportBuilder reportBuilder(fundTexts);
    {
        const LocalDateTime started = ToLocal(run.now());
        reportBuilder.report().started = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", started.year, started.month,
                                                     started.day, started.hour, started.minute, started.second);
        reportBuilder.report().source = std::string(profile->displayName);
    }

    // The files are prepared as the answers come and written when the run is saved.
    ConversionPipeline pipeline(settings, request, run.listName, TodayText(run.now), ui, run.errors,
                                &run.stop.WritingFlag());
    std::vector<std::size_t> handedOver;  // the fund of every answer handed to the pipeline, in order

    Trap loopTrap{"frmTallyvane.GetHistKoersen"};
    GuardedVoid(run.errors, loopTrap, [&] {
        result.fetched = FetchFunds(
            jobs, makeFetcher, [expected, source](const FetchResult& r) { return JudgeAnswer(r, expected, source); },
            options, stopFetching,
            [&](std::size_t index, const FundJob& job, const FundOutcome& outcome) {
                loopTrap.checkpoint = 10;
                loopTrap.details = fmt::format("i={}", index);
                ui.SetActivity(fmt::format("{} {}  -  {}", texts.Line(TextId::Downloading), " " + std::to_string(index),
                                           job.fundText));
                const FetchResult& fetched = outcome.result;
                if (!fetched.headers.empty()) ReadRateLimitHeaders(fetched.headers, request, settings);
                switch (outcome.status) {
                    case FundStatus::Good:
                        if (raw.AppendRecord(job.fundText, fetched.body, run.errors)) {
                            // Converted while the next answers download.
                            pipeline.Add(job.fundText, fetched.body);
                            handedOver.push_back(index);
                            CountRequest(request, settings);
                            reportBuilder.SetOutcome(index, FundResult::Written);
                        } else {
                            reportBuilder.SetOutcome(index, FundResult::ServiceError,
                                                     OwnText("RawFileNotWrittenReason", settings.strTaal));
                            // The temporary folder is full or gone: asking for more only
                            // costs the user's allowance. Stop, and keep what was saved.
                            ++unsaved;
                            ReportFailedFund(job.fundText, OwnText("RawFileNotWrittenReason", settings.strTaal),
                                             settings, run.missing, ui, texts);
                            if (!stopFetching.exchange(true))
                                ui.ShowMessage(Own("RawFileNotWritten", settings.strTaal, raw.path()));
                        }
                        break;
                    case FundStatus::Failed: {
                        const std::string answer =
                            MaskKnownSecrets(fetched.error.empty() ? fetched.body : fetched.error, secrets);
                        const std::string failure =
                            FailureText(fetched, answer, source, expected, texts, settings.strTaal);
                        if (!fetched.error.empty()) {
                            // No answer at all: the transfer failed or timed out.
                            ErrorReport report;
                            report.error = {fetched.timedOut ? 1202 : 1201, failure};
                            report.procedure = "DownloadBas.GetHist";
                            report.details = MaskKnownSecrets(MaskSecretsInUrl(job.url), secrets);
                            run.errors.HandleError(report);
                        }
                        ReportFailedFund(job.fundText, failure, settings, run.missing, ui, texts);
                        // An answer with a good status that holds no quotes is no data;
                        // a refusal or no answer at all is the service's error.
                        reportBuilder.SetOutcome(index,
                                                 fetched.error.empty() && fetched.status >= 200 && fetched.status <= 299
                                                     ? FundResult::NoData
                                                     : FundResult::ServiceError,
                                                 ExplainForPerson(failure, texts, settings.strTaal));
                        // The error handler has already said why a transfer failed.
                        if (ui.IsUnattended() && fetched.error.empty())
                            ui.ShowMessage(fmt::format("{}: {}", job.fundText,
                                                       ExplainForPerson(failure, texts, settings.strTaal)));
                        break;
                    }
                    case FundStatus::NotRequested:
                        ReportFailedFund(job.fundText, OwnText("NotRequestedReason", settings.strTaal), settings,
                                         run.missing, ui, texts);
                        reportBuilder.SetOutcome(index, FundResult::NotRequested,
                                                 OwnText("NotRequestedReason", settings.strTaal));
                        break;
                    case FundStatus::Skipped:
                        reportBuilder.SetOutcome(index, FundResult::NotRequested);
                        break;
                    case FundStatus::Stopped:
                        break;
                }
                if (outcome.status != FundStatus::Skipped && outcome.status != FundStatus::Stopped) {
                    result.usage = ShowUsage(request, settings, texts);
                    ui.SetUsage(result.usage);
                }
                ui.SetProgress(static_cast<long>(++handled), static_cast<long>(jobs.size()) + 1);
                if (outcome.status != FundStatus::Stopped) {
                    RunProgress event;
                    event.fund = index + 1;
                    event.funds = jobs.size();
                    event.fundText = job.fundText;
                    event.result = reportBuilder.report().funds[index].result;
                    ui.ReportProgress(event);
                }
            },
            [&](const LimitWait& wait) {
                ui.SetActivity(LimitWaitMessage(wait, *profile, run.now, settings.strTaal));
                RunProgress event;
                event.phase = RunProgress::Phase::WaitingForLimit;
                event.funds = jobs.size();
                event.fund = handled;
                event.resumeAt = run.now() + wait.wait;
                ui.ReportProgress(event);
            });
    });
    raw.Close();
    result.fetched.good -= unsaved;
    result.fetched.failed += unsaved;
    ui.SetActivity("");
    if (result.fetched.allowanceExhausted) ui.ShowMessage(UsedUpMessage(settings.strTaal, result.fetched.notRequested));

    // Stop, a full temporary folder or a used-up allowance: the run did not get everything.
    result.endedEarly = stopFetching.load() || result.fetched.allowanceExhausted;
    // A stopped run converts what was fetched only when the user says so.
    if (stopFetching.load()) {
        if (AskSaveDownloaded(ui, texts))
            run.stop.KeepWriting();
        else
            result.stopped = true;
    }

    OutputFilesReport written;
    if (result.stopped) pipeline.Discard();  // not saved: no file of the run is written
    if (!result.stopped && result.fetched.good > 0) {
        ui.SetActivity(texts.Line(TextId::Converting));
        {
            RunProgress event;
            event.phase = RunProgress::Phase::Converting;
            event.fund = handled;
            event.funds = jobs.size();
            ui.ReportProgress(event);
        }
        Trap convertTrap{"frmTallyvane.cmdGo_Click"};
        result.converted = Guarded(run.errors, convertTrap, false,
                                   [&] { return pipeline.Finish(raw.sRawFileName(), "Hist", written); });
        result.filesNotWritten = written.notWritten;
        if (written.stoppedBy != OutputFilesReport::Stop::None || run.stop.WritingFlag().load())
            result.endedEarly = true;
        TellFilesNotWritten(written, settings.strTaal, ui);
    }

    for (std::size_t k = 0; k < handedOver.size() && k < pipeline.Funds().size(); ++k)
        reportBuilder.SetConversion(handedOver[k], pipeline.Funds()[k], settings.strTaal);
    reportBuilder.AddWrittenFiles(written.writtenFiles, settings, result.converted);
    if (settings.bSaveRawData) {
        const std::string kept = KeepRawCopy(raw.path(), raw.sRawFileName(), settings, run.errors);
        if (!kept.empty()) result.rawCopy = kept;
    }
    folderLock.Release();  // the run's files are in place and read back
    DeleteTempFile(raw);

    ui.SetActivity(texts.Line(TextId::Ready));
    // The log of funds without quotes is announced only when it was written.
    LastErrorSink logErrors(run.errors);
    if (result.converted) {
        result.missingLog = NotifyMissingQuotes(run.missing, request.bHist, run.folders, texts, logErrors);
        const bool complete = result.filesNotWritten == 0;
        if (complete && (settings.bShowNotif || ui.IsUnattended()))
            ui.ShowEndMessage(texts.Line(TextId::InformationSaved));
    } else {
        ui.SetProgress(0, static_cast<long>(jobs.size()) + 1);
        result.missingLog =
            ReportNothingDownloaded(false, request.bHist, settings, run.missing, run.folders, ui, texts, logErrors);
    }
    if (!run.missing.sMissingQuotes.empty() && result.missingLog.empty())
        ui.ShowMessage(Own("MissingLogNotWritten", settings.strTaal, MissingQuotesLogPath(request.bHist, run.folders),
                           logErrors.last));
    result.report = std::move(reportBuilder.report());
    result.report.stopped = result.endedEarly || result.stopped;
    result.report.usage = result.usage;
    if (profile->usage.remaining != nullptr)
        result.report.remaining.emplace_back(profile->usage.reportName, settings.*profile->usage.remaining);
    RunProgress finished;
    finished.phase = RunProgress::Phase::Finished;
    finished.fund = handled;
    finished.funds = jobs.size();
    ui.ReportProgress(finished);
    return result;
}

}  // namespace
}  // namespace tv
