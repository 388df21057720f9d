/*
 * Runs one download of quotes from start to finish. It first checks that an API key and an offered
 * source are set, then turns the fund list into jobs in list order, creates the raw download file
 * and hands the jobs to FetchFunds. JudgeAnswer tells FetchFunds, for each answer, whether to try
 * again, whether the answer is usable and whether the account's allowance is used up. The outcome
 * callback writes usable answers to the raw file and reports the rest as missing quotes. After the
 * fetch, the raw file is converted if anything good was saved and the run was not stopped,
 * optionally copied to the storage folder, and then deleted. The shared run.bStop flag carries
 * both the user's stop and the stop after a failed write.
 */
#include "download/RunDownload.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <fmt/format.h>

#include "convert/OutputFiles.h"
#include "diag/MaskSecrets.h"
#include "download/HttpTransfer.h"
#include "download/RawDownloadFile.h"
#include "download/SourceTable.h"
#include "download/UrlList.h"
#include "download/UsageCounters.h"
#include "i18n/Language.h"

namespace tv {
namespace {

constexpr int kLineInformationSaved = 29;
constexpr int kLineFilesNotCreated = 65;
constexpr int kLineDownloading = 79;
constexpr int kLineConverting = 80;
constexpr int kLineReady = 85;
constexpr int kLineNoAccountTitle = 287;
constexpr int kLineNoAccount1 = 288;
constexpr int kLineNoAccount2 = 289;

// Bytes go through unsigned char before std::tolower so that bytes above 127 never reach it as
// negative values. The result is true when word occurs anywhere in text, in any letter case.
bool ContainsIgnoreCase(std::string_view text, std::string_view word) {
    const auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// Judged by the first byte that is neither blank nor one of the other listed leading bytes. A body
// starting there with "{" or "[" counts as JSON, and an empty or all-blank body does not.
bool LooksLikeJson(std::string_view body) {
    const auto first = body.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return first != std::string_view::npos && (body[first] == '{' || body[first] == '[');
}

// Reads the raw header text one line at a time and returns -1 when no retry-after line carries a
// value that starts with a non-negative number, for example when the value is a date.
double RetryAfterSeconds(std::string_view headers) {
    std::size_t start = 0;
    while (start < headers.size()) {
        auto end = headers.find('\n', start);
        if (end == std::string_view::npos) end = headers.size();
        std::string_view line = headers.substr(start, end - start);
        start = end + 1;
        constexpr std::string_view name = "retry-after:";
        // The name is compared, in any letter case, with exactly the first twelve characters of
        // the line. strtod skips the blank after the colon and stops at a trailing CR, so
        // "Retry-After: 30\r" gives 30.
        if (line.size() > name.size() && ContainsIgnoreCase(line.substr(0, name.size()), name)) {
            const std::string value(line.substr(name.size()));
            char* rest = nullptr;
            const double seconds = std::strtod(value.c_str(), &rest);
            if (rest != value.c_str() && seconds >= 0) return seconds;
        }
    }
    return -1;
}

// The curl client as the run's fetcher.
class CurlFetcher final : public Fetcher {
public:
    CurlFetcher(const HttpOptions& options, const std::string& sUserAgent, const std::atomic<bool>& stop)
        : client_(options), headers_(MakeRequestHeaders(sUserAgent)) {
        // The stop flag is handed to the client so a transfer can end when the run is stopped.
        client_.SetStopFlag(&stop);
    }

    FetchResult Get(const std::string& url) override {
        // Blanks are removed from the URL before it is sent. The retry wait is parsed here from
        // the answer's headers, so JudgeAnswer and the pacing receive it ready to use.
        const HttpResponse response = client_.Get(RemoveBlanks(url), headers_);
        FetchResult result;
        result.status = response.status;
        result.headers = response.headers;
        result.body = response.body;
        result.error = response.errorText;
        result.timedOut = response.timedOut;
        result.aborted = response.aborted;
        result.retryAfterSeconds = RetryAfterSeconds(response.headers);
        return result;
    }

private:
    HttpClient client_;
    HttpHeaders headers_;
};

// False only when all five API keys are empty; the password plays no part.
bool AnyApiKey(const Settings& s) {
    return !(s.sAvAPIkey.empty() && s.sTiingoAPIkey.empty() && s.sMktDataAPIkey.empty() &&
             s.sMktStackAPIkey.empty() && s.sEodHdAPIkey.empty());
}

// Every value that must not appear in reports. Error texts, answers and URLs pass through
// MaskKnownSecrets with this list before they are shown.
std::vector<std::string> Secrets(const Settings& s) {
    return {s.sAvAPIkey, s.sTiingoAPIkey, s.sMktDataAPIkey, s.sMktStackAPIkey, s.sEodHdAPIkey, s.strPassword};
}

// Here only Tiingo gets an hourly limit, and only Alpha Vantage and Market Data a per-minute one;
// every other source gets neither. Negative settings are clamped to 0.
PacingLimits LimitsFor(DownloadSource source, const Settings& s) {
    PacingLimits limits;
    switch (source) {
        case DownloadSource::Tiingo: limits.perHour = static_cast<int>(s.lTiingoHourLimit); break;
        case DownloadSource::AlphaVantage: limits.perMinute = static_cast<int>(s.lAlphaVantageRateLimit); break;
        case DownloadSource::MarketData: limits.perMinute = static_cast<int>(s.lMarketDataRateLimit); break;
        default: break;
    }
    limits.perHour = std::max(0, limits.perHour);
    limits.perMinute = std::max(0, limits.perMinute);
    return limits;
}

// "name,code" from a list line "code,name".
std::string FundText(std::string_view line) {
    // Example: "ABC,Fund X,EUR" gives "Fund X,ABC", because the name ends at a second comma if
    // there is one. Only a line with no comma at all gives the empty text that gets it skipped;
    // "ABC," still gives ",ABC".
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return {};
    std::string_view name = line.substr(comma + 1);
    name = name.substr(0, name.find(','));
    return std::string(name) + "," + std::string(line.substr(0, comma));
}

std::string TodayText(const Clock& now) {
    const LocalDateTime t = ToLocal(now());
    // Zero-padded year-month-day of the clock's current local moment, handed to the conversion.
    return fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day);
}

// Dutch or English by the language setting. The sentence about unrequested funds is left out when
// the count is 0 and uses the singular for exactly 1.
std::string UsedUpMessage(const std::string& language, std::size_t notRequested) {
    const bool dutch = IsDutch(language);
    std::string text = dutch ? "De dienst meldt dat het tegoed van uw account op is."
                             : "The service says the allowance of your account is used up.";
    if (notRequested == 1) text += dutch ? " 1 fonds is niet opgevraagd." : " 1 fund was not requested.";
    if (notRequested > 1)
        text += dutch ? fmt::format(" {} fondsen zijn niet opgevraagd.", notRequested)
                      : fmt::format(" {} funds were not requested.", notRequested);
    return text;
}

std::string NotSavedReason(const std::string& language) {
    return IsDutch(language) ? "Niet bewaard: het tijdelijke downloadbestand kon niet worden geschreven."
                                    : "Not saved: the temporary download file could not be written.";
}

// Names the raw file's full path so the user can see which disk filled up.
std::string NotSavedMessage(const std::string& language, const std::string& path) {
    return IsDutch(language)
               ? fmt::format("De download kon niet worden bewaard in {}. Is de schijf vol? Het downloaden is gestopt.",
                             path)
               : fmt::format("The download could not be saved in {}. Is the disk full? Downloading has stopped.", path);
}

std::string NotRequestedReason(const std::string& language) {
    return IsDutch(language) ? "Niet opgevraagd: het tegoed van het account is op."
                                    : "Not requested: the allowance of the account is used up.";
}

}  // namespace

// Apart from the EODHD status, an answer from any source counts as used up when its body contains
// one of the listed phrases in any letter case, whatever its status.
bool AllowanceUsedUp(const FetchResult& result, DownloadSource source) {
    // EODHD answers 402 when the day's requests are used up; Market Data
    // answers 402 when the plan does not cover one request (data older than
    // the plan allows), which says nothing about the funds still to come.
    if (result.status == 402 && source == DownloadSource::EodHd) return true;
    const std::string_view body = result.body;
    return ContainsIgnoreCase(body, "requests per day") || ContainsIgnoreCase(body, "request allocation") ||
           ContainsIgnoreCase(body, "usage_limit_reached") || ContainsIgnoreCase(body, "daily request limit") ||
           ContainsIgnoreCase(body, "daily api requests limit") || ContainsIgnoreCase(body, "monthly usage limit");
}

AnswerVerdict JudgeAnswer(const FetchResult& result, bool expectsCsv, DownloadSource source) {
    AnswerVerdict verdict;
    // An allowance that is used up stays used up: asking again does not help.
    verdict.allowanceExhausted = AllowanceUsedUp(result, source);
    // Only statuses 429 and 503 ask for another try.
    verdict.retry = !verdict.allowanceExhausted && (result.status == 429 || result.status == 503);
    // An answer is usable only when all of these hold: no transfer error, a good response, no
    // JSON-looking body where CSV is expected, and no used-up allowance.
    verdict.usable = result.error.empty() && IsGoodResponse(result.body, result.status) &&
                     !(expectsCsv && LooksLikeJson(result.body)) && !verdict.allowanceExhausted;
    return verdict;
}

FetcherFactory CurlFetcherFactory(const HttpOptions& options, const std::string& sUserAgent) {
    // A factory is returned rather than a fetcher, so each fetcher is made on demand and bound to
    // the stop flag it is given. The options and the user agent are captured by value.
    return [options, sUserAgent](const std::atomic<bool>& stop) -> std::unique_ptr<Fetcher> {
        return std::make_unique<CurlFetcher>(options, sUserAgent, stop);
    };
}

RunResult RunDownload(RunEnvironment& run) {
    RunResult result;
    Settings& settings = run.settings;
    DownloadRequest& request = run.request;
    UserInterface& ui = run.ui;
    const LanguageTable texts(settings.strTaal);
    // Missing quotes left from an earlier run are cleared so that this run's report covers only
    // its own funds.
    run.missing.sMissingQuotes.clear();

    // Without any API key nothing can be fetched. An unattended run gets a plain message and
    // others a dialog; either way the settings dialog opens and the run ends as cancelled.
    if (!AnyApiKey(settings)) {
        Question question;
        question.prompt = texts.Line(kLineNoAccount1) + "\r\n" + texts.Line(kLineNoAccount2);
        question.title = texts.Line(kLineNoAccountTitle);
        question.icon = MsgIcon::Information;
        question.buttons = {"OK"};
        if (ui.IsUnattended())
            ui.ShowMessage(texts.Line(kLineNoAccount1) + " " + texts.Line(kLineNoAccount2));
        else
            ui.MsgCstm(question);
        ui.OpenSettingsDialog();
        result.cancelled = true;
        return result;
    }
    // A storage folder that fails the check only opens the settings dialog; the run still goes on.
    if (!CheckStorageFolder(settings, ui)) ui.OpenSettingsDialog();

    const DownloadSource source = SelectedSource(request);
    const SourceInfo* info = FindSource(source);
    if (info == nullptr || !info->offered) {
        ui.ShowMessage("No available download source is selected. Nothing is downloaded.");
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
    // A fund with no URL entry of its own still gets a job, with an empty URL, so it keeps its
    // place in the list. Only indexes past the list and lines without a comma are dropped.
    const auto addJob = [&](std::size_t i) {
        if (i >= request.aFundLines.size()) return;
        const std::string fundText = FundText(request.aFundLines[i]);
        if (fundText.empty()) return;  // a line without a comma is skipped
        const std::string url = (i < urls.size() && !urls[i].empty()) ? base + urls[i] : std::string();
        jobs.push_back({fundText, url});
    };
    // A list run queues every line. Otherwise only the line chosen in the fund selector is queued,
    // and a negative index queues nothing.
    if (request.bList) {
        for (std::size_t i = 0; i < request.aFundLines.size(); ++i) addJob(i);
    } else if (request.fundSelectorIndex >= 0) {
        addJob(static_cast<std::size_t>(request.fundSelectorIndex));
    }
    // With no jobs, the run reports that nothing was downloaded and ends before any file is
    // created.
    if (jobs.empty()) {
        ReportNothingDownloaded(true, request.bHist, settings, run.missing, run.folders, ui, texts, run.errors);
        result.cancelled = true;
        return result;
    }

    RawDownloadFile raw;
    // The current moment names the file; the clock itself is passed so that another name can be
    // built when that one is taken.
    if (!raw.Create(settings.strTempPad, run.now(), run.now, run.errors)) {
        ui.ShowMessage(texts.Line(kLineFilesNotCreated));
        result.cancelled = true;
        return result;
    }

    // Fetch, handing every answer over in list order.
    run.bStop = false;
    // The total is one more than the number of jobs, so the bar does not reach its end even after
    // every answer is handled.
    ui.SetProgress(0, static_cast<long>(jobs.size()) + 1);
    const std::vector<std::string> secrets = Secrets(settings);
    // CSV is expected except from MarketStack, and from EODHD when today's quotes are asked for.
    // Only where CSV is expected does a JSON-looking answer count as unusable.
    const bool expectsCsv = source != DownloadSource::MarketStack && !(source == DownloadSource::EodHd && request.bVandaag);
    RunOptions options;
    options.workers = static_cast<int>(settings.iParallelDownloads);
    options.limits = LimitsFor(source, settings);
    options.firstBackoff = run.firstBackoff;
    // A fetcher factory set in the run environment takes the place of the curl one.
    const FetcherFactory makeFetcher = run.makeFetcher ? run.makeFetcher : CurlFetcherFactory(run.http, run.sUserAgent);
    std::size_t handled = 0;
    std::size_t unsaved = 0;  // answers that could not be written to the raw file

    // Each outcome updates the trap's checkpoint and details, so an error inside the loop is
    // reported with the index of the fund being handled.
    Trap loopTrap{"frmTallyvane.GetHistKoersen"};
    GuardedVoid(run.errors, loopTrap, [&] {
        result.fetched = FetchFunds(
            jobs, makeFetcher, [expectsCsv, source](const FetchResult& r) { return JudgeAnswer(r, expectsCsv, source); }, options,
            run.bStop,
            [&](std::size_t index, const FundJob& job, const FundOutcome& outcome) {
                loopTrap.checkpoint = 10;
                loopTrap.details = fmt::format("i={}", index);
                ui.SetActivity(fmt::format("{} {}  -  {}", texts.Line(kLineDownloading),
                                           " " + std::to_string(index),
                                           job.fundText));
                const FetchResult& fetched = outcome.result;
                // Rate-limit headers are read from every answer that has headers, whatever its
                // status.
                if (!fetched.headers.empty()) ReadRateLimitHeaders(fetched.headers, request, settings);
                switch (outcome.status) {
                    case FundStatus::Good:
                        if (raw.AppendRecord(job.fundText, fetched.body, run.errors)) {
                            // A request is added to the usage counters only when its answer was
                            // saved to the raw file.
                            CountRequest(request, settings);
                        } else {
                            // The temporary folder is full or gone: asking for more only
                            // costs the user's allowance. Stop, and keep what was saved.
                            ++unsaved;
                            ReportFailedFund(job.fundText, NotSavedReason(settings.strTaal), settings, run.missing,
                                             ui, texts);
                            // exchange returns the old value, so the message appears only for the
                            // first failed write, and only when the user had not already stopped.
                            // Setting the flag tells FetchFunds to stop asking.
                            if (!run.bStop.exchange(true)) ui.ShowMessage(NotSavedMessage(settings.strTaal, raw.path()));
                        }
                        break;
                    case FundStatus::Failed: {
                        if (!fetched.error.empty()) {
                            // No answer at all: the transfer failed or timed out.
                            ErrorReport report;
                            // A timeout is reported as 1202 and any other transfer failure as
                            // 1201. The error text and the URL are masked first, so no key reaches
                            // the report.
                            report.error = {fetched.timedOut ? 1202 : 1201, MaskKnownSecrets(fetched.error, secrets)};
                            report.procedure = "DownloadBas.GetHist";
                            report.details = MaskKnownSecrets(MaskSecretsInUrl(job.url), secrets);
                            run.errors.HandleError(report);
                        }
                        // The fund is reported with the transfer error if there is one, and
                        // otherwise with the service's answer; both are masked.
                        const std::string answer =
                            MaskKnownSecrets(fetched.error.empty() ? fetched.body : fetched.error, secrets);
                        ReportFailedFund(job.fundText, answer, settings, run.missing, ui, texts);
                        // The error handler has already said why a transfer failed.
                        if (ui.IsUnattended() && fetched.error.empty())
                            ui.ShowMessage(fmt::format("{}: {}", job.fundText, ExplainServiceError(answer, texts)));
                        break;
                    }
                    case FundStatus::NotRequested:
                        ReportFailedFund(job.fundText, NotRequestedReason(settings.strTaal), settings, run.missing,
                                         ui, texts);
                        break;
                    case FundStatus::Skipped:
                    case FundStatus::Stopped:
                        break;
                }
                // Usage is refreshed only for funds that were answered or judged, not for skipped
                // or stopped ones.
                if (outcome.status != FundStatus::Skipped && outcome.status != FundStatus::Stopped) {
                    result.usage = ShowUsage(request, settings, texts);
                    ui.SetUsage(result.usage);
                }
                // Progress moves on for every outcome, including skipped and stopped ones.
                ui.SetProgress(static_cast<long>(++handled), static_cast<long>(jobs.size()) + 1);
            },
            [&](std::chrono::milliseconds wait) {
                // The wait is rounded up to whole seconds: 1500 ms shows as 2 s and 1000 ms as 1
                // s.
                ui.SetActivity(fmt::format("Waiting {} s for the service's request limit...", (wait.count() + 999) / 1000));
            });
    });
    // The file is closed before the conversion reads it by its path.
    raw.Close();
    // Answers that came back good but could not be saved count as failed. A run that lost every
    // good answer therefore skips conversion.
    result.fetched.good -= unsaved;
    result.fetched.failed += unsaved;
    ui.SetActivity("");
    // Shown once after the fetch, with the number of funds that were never asked for.
    if (result.fetched.allowanceExhausted)
        ui.ShowMessage(UsedUpMessage(settings.strTaal, result.fetched.notRequested));

    // A stopped run converts what was fetched only when the user says so.
    if (run.bStop.load()) {
        // A yes clears the stop so that what was saved is converted. A no marks the run as stopped
        // and skips conversion, but the raw copy is still kept and the file still deleted.
        if (AskSaveDownloaded(ui, texts))
            run.bStop = false;
        else
            result.stopped = true;
    }

    if (!result.stopped && result.fetched.good > 0) {
        ui.SetActivity(texts.Line(kLineConverting));
        OutputFilesContext context{settings, request, ui, run.errors, &run.bStop, run.listName, TodayText(run.now)};
        Trap convertTrap{"frmTallyvane.cmdGo_Click"};
        result.converted = Guarded(run.errors, convertTrap, false, [&] {
            // A conversion that fails under the trap leaves the run as not converted.
            return Convert2TaFiles(raw.path(), "Hist", context);
        });
    }

    // The copy is made only when the settings ask for raw data to be kept, and its name is
    // reported only when the copy succeeds.
    if (settings.bSaveRawData && SaveRawDataToOpslagPad(raw.path(), settings, run.errors)) {
        std::string kept = raw.sRawFileName();
        // Every "csv" in the name becomes the output extension, so a name ending in ".csv" ends in
        // ".txt" when the extension is "txt". The search resumes after the inserted text, so an
        // extension that itself contains "csv" is not replaced again.
        for (auto at = kept.find("csv"); at != std::string::npos; at = kept.find("csv", at + settings.strFileExtension.size()))
            kept.replace(at, 3, settings.strFileExtension);
        result.rawCopy = settings.strOpslagPad + kept;
    }
    // The raw file is deleted whether or not the conversion succeeded.
    DeleteTempFile(raw);

    ui.SetActivity(texts.Line(kLineReady));
    if (result.converted) {
        // After a successful conversion the missing quotes are logged, and the saved notice is
        // shown when notifications are on or the run is unattended.
        result.missingLog = NotifyMissingQuotes(run.missing, request.bHist, run.folders, texts, run.errors);
        if (settings.bShowNotif || ui.IsUnattended()) ui.ShowMessage(texts.Line(kLineInformationSaved));
    } else {
        // Without a conversion, the stop flag and the progress bar are reset and "nothing
        // downloaded" is reported. A log path is returned only if some quotes were recorded as
        // missing.
        run.bStop = false;
        ui.SetProgress(0, static_cast<long>(jobs.size()) + 1);
        ReportNothingDownloaded(false, request.bHist, settings, run.missing, run.folders, ui, texts, run.errors);
        if (!run.missing.sMissingQuotes.empty())
            result.missingLog =
                run.folders.sDocumentsFolder + (request.bHist ? "Tallyvane-Hist.log" : "Tallyvane-Day.log");
    }
    return result;
}

}  // namespace tv
