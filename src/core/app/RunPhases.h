#pragma once
// The phases of one download run, in the order RunDownload strings them together:
//   prepare       the checks before anything is spent, the request snapshot,
//                 the plan and one job per planned fund
//   fetch         the planned funds fetched, each outcome handled as it comes
//   fund outcome  what one fund's answer becomes: a raw record handed to the
//                 conversion, or a failure explained and logged
//   convert       the output files written from what was fetched
//   finish        the report completed, the temporary file removed, the
//                 missing-quote log written and the user told
// Each phase takes what it reads and returns or fills what it produces; the
// environment carries the settings, the user interface and the logs.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/OnlyNewDays.h"
#include "app/RunDownload.h"
#include "base/StorageFolderLock.h"
#include "convert/ConversionPipeline.h"
#include "download/DownloadRun.h"
#include "download/RawDownloadFile.h"
#include "download/RunPlan.h"
#include "i18n/Language.h"
#include "i18n/OwnTexts.h"
#include "model/RunRequest.h"
#include "report/RunReportBuilder.h"

#include <fmt/format.h>

namespace tv {

// One of our own texts with its blanks filled in.
template <typename... Args>
std::string Own(std::string_view id, const std::string& language, const Args&... args) {
    return fmt::format(fmt::runtime(OwnText(id, language)), args...);
}

// Prepare: what the run asks for and what it will send.
struct PreparedRun {
    RunRequest request;
    RunPlan plan;
    const ServiceProfile* profile = nullptr;
    std::vector<FundJob> jobs;  // one per planned fund, index for index; URLs without the key
    UpdatePlan update;          // fetching only new days: each fund's file and whole-range request
    // The first fetchCount jobs are fetched; the rest do not fit what is left
    // of the day's or month's allowance and are left for another day, with
    // heldBackReason in the report.
    std::size_t fetchCount = 0;
    std::string heldBackReason;
};

// The checks that spend nothing (an account, a writable storage folder, a
// source, something to fetch), then the request snapshot, the plan and the
// jobs. Nothing, with result filled in, when the run cannot start.
std::optional<PreparedRun> PrepareRun(RunEnvironment& run, const LanguageTable& texts, RunResult& result);

// Holds the storage folder for this run; false (result filled in) when the
// run cannot go on.
bool TakeStorageFolder(RunEnvironment& run, StorageFolderLock& lock, RunResult& result);

// Creates the raw download file; false (result filled in) when it cannot be made.
bool CreateRawFile(RunEnvironment& run, const LanguageTable& texts, RawDownloadFile& raw, RunResult& result);

// Fetch: what fetching leaves for the convert and finish phases.
struct FetchedFunds {
    explicit FetchedFunds(const std::vector<std::string>& fundTexts) : report(fundTexts) {}
    RunSummary summary;
    RunReportBuilder report;
    std::vector<std::size_t> handedOver;  // the fund of every answer handed to the conversion, in order
    std::size_t funds = 0;                // funds of the run
    std::size_t handled = 0;              // funds whose outcome was handled
    std::size_t unsaved = 0;              // good answers the raw file could not take
    std::string usage;                    // the usage label after the last request
    // Fetching only new days: funds whose whole history is fetched again,
    // with why and the first answer (merged when the second request fails).
    struct FetchAgain {
        std::size_t index = 0;
        std::string why;
        std::string firstAnswer;
        bool handled = false;  // the second answer came, or the first was merged
    };
    std::vector<FetchAgain> fetchAgain;
};

// Fetches every job, the key filled in at the transfer, appending usable
// answers to the raw file and handing them to the conversion as they come.
FetchedFunds FetchPlannedFunds(RunEnvironment& run, const PreparedRun& prepared, const LanguageTable& texts,
                               RawDownloadFile& raw, ConversionPipeline& pipeline);

// Latest quotes in shared requests (RunPlan::shared): sends each, paced
// with the run, and gives every fund of a usable answer its part of it as
// its job's answer. Funds of a shared request that brought nothing usable
// keep their own request; the report notes it.
void FetchSharedRequests(RunEnvironment& run, const PreparedRun& prepared, std::vector<FundJob>& jobs,
                         FetchedFunds& fetched, const FetcherFactory& makeFetcher, const RunOptions& options,
                         std::atomic<bool>& stop);

// After fetching: says when the allowance was used up, and after a Stop asks
// whether to save what came. Sets endedEarly and stopped.
void DecideAfterFetching(RunEnvironment& run, const LanguageTable& texts, const FetchedFunds& fetched,
                         RunResult& result);

// Fund outcome: what becomes of one fund's answer, on the calling thread, in
// fund order.
class FundOutcomeHandler {
public:
    FundOutcomeHandler(RunEnvironment& run, const PreparedRun& prepared, const LanguageTable& texts,
                       RawDownloadFile& raw, ConversionPipeline& pipeline, FetchedFunds& fetched);

    void Handle(std::size_t index, const FundJob& job, const FundOutcome& outcome);
    // Fetching only new days: the whole history of a fund set aside
    // (fetchAgain[again]) replaces its file; when that request brought
    // nothing usable, the first answer is merged into the file.
    void HandleWholeHistory(std::size_t again, const FundOutcome& outcome);
    // Merges the first answer of every fund set aside whose second request
    // was never made (Stop).
    void MergeFirstAnswersLeft();
    // Tells the user how long the account's limit holds the next request.
    void AnnounceLimitWait(const LimitWait& wait);

private:
    void Good(std::size_t index, const FundJob& job, const FetchResult& fetched);
    // Fetching only new days: hands the answer over to be merged into the
    // fund's file, or sets the fund aside to fetch its whole history again.
    // False when the fund was set aside.
    bool MergeOrFetchAgain(std::size_t index, const FundJob& job, const FetchResult& fetched);
    void HandOver(std::size_t index, const FundJob& job, const std::string& answer, FileWrite write,
                  std::string reason = {});
    void Failed(std::size_t index, const FundJob& job, const FetchResult& fetched);
    void NotRequested(std::size_t index, const FundJob& job);
    void ShowProgress(std::size_t index, const FundJob& job, FundStatus status);

    RunEnvironment& run_;
    const PreparedRun& prepared_;
    const LanguageTable& texts_;
    RawDownloadFile& raw_;
    ConversionPipeline& pipeline_;
    FetchedFunds& fetched_;
    const std::vector<std::string> secrets_;
};

// Keeps the funds the run left as not requested in the resume file, and takes
// the funds it handled out of it (ResumeFile.h).
void KeepFundsLeft(RunEnvironment& run, const PreparedRun& prepared, const RunResult& result);

// Convert: writes the output files of what was fetched (a stopped run that
// is not saved writes nothing). What was written, or not.
OutputFilesReport ConvertFetched(RunEnvironment& run, const LanguageTable& texts, const FetchedFunds& fetched,
                                 const RawDownloadFile& raw, ConversionPipeline& pipeline, RunResult& result);

// Finish: the report completed, the raw copy kept when asked for, the
// storage folder let go, the temporary file removed, the missing-quote log
// written and the user told.
void FinishRun(RunEnvironment& run, const LanguageTable& texts, const PreparedRun& prepared, FetchedFunds& fetched,
               const OutputFilesReport& written, const ConversionPipeline& pipeline, RawDownloadFile& raw,
               StorageFolderLock& folderLock, RunResult& result);

}  // namespace tv
