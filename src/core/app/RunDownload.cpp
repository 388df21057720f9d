// The download run: its phases strung together (RunPhases.h), and the
// judgement of answers and the curl fetcher that the phases use.

#include "app/RunDownload.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <fmt/format.h>

#include "app/RunPhases.h"
#include "base/TextLines.h"
#include "download/AnswerLayout.h"
#include "download/HttpTransfer.h"
#include "download/ServiceErrors.h"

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

std::string TodayText(const Clock& now) {
    const LocalDateTime t = ToLocal(now());
    return fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day);
}

// Prepare, fetch (each fund's outcome handled as it comes), convert, finish;
// a phase that cannot go on has said why in result and ends the run.
void RunPhasesInOrder(RunEnvironment& run, const LanguageTable& texts, RunResult& result) {
    const std::optional<PreparedRun> prepared = PrepareRun(run, texts, result);
    if (!prepared) return;
    StorageFolderLock folderLock;
    if (!TakeStorageFolder(run, folderLock, result)) return;
    RawDownloadFile raw;
    if (!CreateRawFile(run, texts, raw, result)) return;
    // The files are prepared as the answers come and written when the run is saved.
    ConversionPipeline pipeline(run.settings, run.request, run.listName, TodayText(run.now), run.ui, run.errors,
                                &run.stop.WritingFlag());
    FetchedFunds fetched = FetchPlannedFunds(run, *prepared, texts, raw, pipeline);
    DecideAfterFetching(run, texts, fetched, result);
    const OutputFilesReport written = ConvertFetched(run, texts, fetched, raw, pipeline, result);
    FinishRun(run, texts, *prepared, fetched, written, pipeline, raw, folderLock, result);
    // A stopped run that was not saved wrote nothing: the resume file stays as it was.
    if (!result.stopped) KeepFundsLeft(run, *prepared, result);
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
    // Searched without a lowered copy: an answer may be megabytes.
    for (const std::string_view words : profile->usedUpWords)
        if (!words.empty() && ContainsIgnoringCase(result.body, words)) return true;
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

FundResult OutcomeOfUnusableAnswer(const FetchResult& result, DownloadSource source) {
    if (result.aborted) return FundResult::Stopped;
    if (!result.error.empty() || result.status == 0) return FundResult::ServiceError;
    if (AllowanceUsedUp(result, source)) return FundResult::Refused;
    // The key or the plan: asking again the same way gets the same answer.
    if (result.status == 401 || result.status == 402 || result.status == 403) return FundResult::Refused;
    switch (KnownAnswerMeaning(result.body)) {
        case AnswerMeaning::NoData:
            return FundResult::NoData;
        case AnswerMeaning::Refused:
            return FundResult::Refused;
        case AnswerMeaning::TryLater:
            return FundResult::ServiceError;
        case AnswerMeaning::Unknown:
            break;
    }
    // "Ticker Not Found": the service does not know the code.
    if (result.status == 404 && LowerAscii(result.body).find("not found") != std::string::npos)
        return FundResult::NoData;
    // A good status without quotes: nothing in the range.
    if (result.status >= 200 && result.status <= 299) return FundResult::NoData;
    return FundResult::ServiceError;
}

FetcherFactory CurlFetcherFactory(const HttpOptions& options, const std::string& sUserAgent) {
    return [options, sUserAgent](const std::atomic<bool>& stop) -> std::unique_ptr<Fetcher> {
        return std::make_unique<CurlFetcher>(options, sUserAgent, stop);
    };
}

RunChanges RunChangesOf(const Settings& settings, const MissingQuotes& missing) {
    RunChanges changes;
    for (const auto& profile : ServiceProfiles()) {
        if (profile.usage.ownCount)
            changes.counters.emplace_back(profile.source, settings.Account(profile.source).count);
        if (!profile.usage.remainingHeader.empty())
            changes.remaining.emplace_back(profile.source, settings.Account(profile.source).remaining);
    }
    changes.countersSavedAt = settings.countersSavedAt;
    changes.bDontShowFailures = missing.bDontShowFailures;
    changes.bDontShowNoQuotes = missing.bDontShowNoQuotes;
    return changes;
}

void RunChanges::ApplyTo(Settings& settings) const {
    for (const auto& [source, value] : counters) settings.Account(source).count = value;
    for (const auto& [source, value] : remaining) settings.Account(source).remaining = value;
    settings.countersSavedAt = countersSavedAt;
}

RunResult RunDownload(RunEnvironment& run) {
    RunResult result;
    const LanguageTable texts(run.settings.language);
    run.missing.sMissingQuotes.clear();
    RunPhasesInOrder(run, texts, result);
    result.changes = RunChangesOf(run.settings, run.missing);
    return result;
}

}  // namespace tv
