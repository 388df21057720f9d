#pragma once
// One download run, from a complete request to the user's files: fetch every
// fund (a few at once, in list order in the raw file), explain what failed,
// convert what came, keep or remove the raw file, and tell the user.
// The same run serves the window and the unattended command line.

#include <atomic>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/Clock.h"
#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"
#include "base/Keyring.h"
#include "base/StopToken.h"
#include "download/DownloadRun.h"
#include "download/HttpClient.h"
#include "download/ServiceErrors.h"
#include "download/ServiceProfiles.h"
#include "download/SourceHosts.h"
#include "model/DownloadSource.h"
#include "report/RunReport.h"

namespace tv {

inline constexpr std::chrono::milliseconds kStorageFolderWait = std::chrono::minutes(10);

struct RunEnvironment {
    ProgramFolders& folders;
    Settings& settings;
    const DownloadRequest& request;  // the run takes its snapshot (RunRequest) and never changes it
    UserInterface& ui;
    ErrorSink& errors;
    StopToken& stop;         // this run's Stop button, Exit, or a signal in an unattended run
    MissingQuotes& missing;  // the run's missing-quote report and "don't ask" choices
    ServiceBases bases{};
    std::string sUserAgent{};
    std::string listName{};  // the selected list without " List.csv"
    // Why the desktop keyring could not be asked for the keys; none when it
    // answered or is not used. Told when a run finds no key.
    KeyringTrouble keyringTrouble{};
    Clock now = SystemClock();
    HttpOptions http{};            // time-outs: the settings' "Request time-out" is applied on top
    FetcherFactory makeFetcher{};  // empty: the curl client
    std::chrono::milliseconds firstBackoff{1000};
    // How long an unattended run waits for another run that writes to the
    // same storage folder; the window waits until the person presses Stop.
    std::chrono::milliseconds storageFolderWait{kStorageFolderWait};
};

// The settings a run could not go on without: the window opens the settings
// dialog on that page once the run has ended.
enum class SettingsToCorrect { None, Accounts, StorageFolder };

// What a run changed that outlives it: the usage counters and remaining
// figures of the services, and the "don't ask me again" choices of its
// questions. A window takes these over into its own settings; nothing else
// of the run's copy goes back.
struct RunChanges {
    // The services' own request counters and the remaining figures they
    // report, by service (one per service that has one).
    std::vector<std::pair<DownloadSource, long>> counters;
    std::vector<std::pair<DownloadSource, std::string>> remaining;
    std::string countersSavedAt;
    bool bDontShowFailures = false;
    bool bDontShowNoQuotes = false;

    // Writes the counters, remaining figures and counter time into settings.
    void ApplyTo(Settings& settings) const;
};

struct RunResult {
    bool converted = false;  // output files were written
    SettingsToCorrect settingsToCorrect = SettingsToCorrect::None;
    bool cancelled = false;           // nothing was started (no account, nothing to fetch)
    bool stopped = false;             // stopped and not saved
    bool endedEarly = false;          // stopped, disk full or allowance used up: not everything was fetched or written
    bool storageFolderBusy = false;   // another run kept writing to the storage folder: nothing was done
    std::size_t filesNotWritten = 0;  // output files that could not be written
    RunSummary fetched;
    std::string rawCopy;     // kept copy of the raw file, when asked for
    std::string missingLog;  // the missing-quote log written, if any
    std::string usage;       // the usage label after the run
    RunReport report;        // what became of each fund, and why
    RunChanges changes;      // counters and choices as they stand after the run
};

// The whole run. The request must be complete (PrepareRequestDates has run): its
// template holds the key marker, and the key is filled in as each request is sent.
RunResult RunDownload(RunEnvironment& run);

// The changes as they stand in a run's copies of the settings and choices
// (also for a run that ended before RunDownload).
RunChanges RunChangesOf(const Settings& settings, const MissingQuotes& missing);

// Judges an answer: usable quotes, worth another try, or the account's
// allowance used up. A notice in JSON where CSV was asked for is no data.
AnswerVerdict JudgeAnswer(const FetchResult& result, bool expectsCsv, DownloadSource source);
AnswerVerdict JudgeAnswer(const FetchResult& result, AnswerFormat expected, DownloadSource source);

// The seconds a "Retry-After: N" header asks to wait; -1 when there is none
// or it is not a whole number of seconds (the date form is not used). Values
// too large for any wait come back large; the caller bounds them.
double RetryAfterSeconds(std::string_view headers);

// True when the answer says the day's or month's allowance is used up.
bool AllowanceUsedUp(const FetchResult& result, DownloadSource source);

// What a fund whose answer was not usable comes to, as a person can act on
// it: no data (the service has no quotes for this code or range, a code it
// does not know included), refused (the key, the plan or the allowance),
// stopped (the transfer was broken off by Stop), or a service error (no
// answer, or the service failed: worth trying again later).
FundResult OutcomeOfUnusableAnswer(const FetchResult& result, DownloadSource source);

// The fetcher the program uses: one reused curl handle.
FetcherFactory CurlFetcherFactory(const HttpOptions& options, const std::string& sUserAgent);

}  // namespace tv
