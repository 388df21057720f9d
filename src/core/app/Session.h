#pragma once
// One session of the program, shared by the window and the unattended run:
// the program folders, the settings with the usage counters, the download
// request being set up, the chosen date range, and the error handler that
// reports with them. Start-up, setting up a run and taking back what a run
// changed happen here once; the front ends show the session and hand it the
// person's choices.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DateRangeChoice.h"
#include "app/KeyringKeysRead.h"
#include "app/RunDownload.h"
#include "base/DayNumber.h"
#include "base/ErrorHandler.h"
#include "base/UserInterface.h"
#include "download/ServiceErrors.h"
#include "download/SourceHosts.h"
#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"
#include "search/TickerSearch.h"
#include "system/PlatformServices.h"

namespace tv {

// The error handler's texts in a language.
ErrorHandlerTexts ErrorHandlerTextsIn(const std::string& language);

// Everything one run works on. The window's run takes copies (it runs on a
// thread of its own); the unattended run works on the session's own.
struct RunSetup {
    ProgramFolders folders;
    Settings settings;
    DownloadRequest request;
    MissingQuotes missing;
    ServiceBases bases{};
    std::string listName;  // the selected list without " List.csv"
    std::string userAgent;
    long today = 0;
    // Why the desktop keyring could not be asked for the keys at start;
    // none when it answered or is not used. Told when a run finds no key.
    KeyringTrouble keyringTrouble;
};

// The environment a run of this setup works in: its state, the service
// hosts, the user agent, the list and the settings' time-outs.
RunEnvironment RunEnvironmentOf(RunSetup& setup, UserInterface& ui, ErrorSink& errors, StopToken& stop);

// What the person chose in the window for the next run.
// How the session reaches the desktop keyring at start. Without `answered`
// ReadSettings waits for the keyring (the unattended run, where no window
// waits); with it the keyring is read on a thread of its own and `answered`
// is called on that thread when the keys are in; the front end then calls
// TakeKeyringAnswer on its own thread.
struct KeyringAccess {
    std::function<std::unique_ptr<Keyring>()> open = [] { return DesktopKeyring(); };
    std::function<void()> answered;
};

struct WindowChoices {
    DownloadSource source = DownloadSource::None;
    bool historical = true;
    bool completeList = true;
    bool onlyNewDays = false;  // "Only new days" ticked
    long fund = -1;            // index in the fund selector, -1 for none
    int list = -1;             // index in the list selector, -1 for none
};

class Session {
public:
    // Which dates an error report shows: those of the request (the
    // unattended run) or those chosen in the date range (the window, where
    // the request takes its dates only when a run starts).
    enum class ReportedDates { FromRequest, FromDateRange };

    explicit Session(UserInterface& ui, ReportedDates reported = ReportedDates::FromRequest);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Before ReadSettings.
    void SetKeyringAccess(KeyringAccess access) { keyringAccess_ = std::move(access); }
    // The keyring was asked in the background and has not answered yet.
    bool KeyringAnswerPending() const;
    // The keyring's keys into the settings once it has answered: keys from
    // the environment and credentials stay first, and a key the user saved
    // meanwhile stays. False while there is no answer to take.
    bool TakeKeyringAnswer();
    // Why the keyring could not be asked (none while its answer is pending).
    const KeyringTrouble& keyringTrouble() const { return state_.keyringTrouble; }
    // The source remembered in the settings, in the request.
    void SelectRememberedSource();

    // Start-up, in two steps so that a window can act on the folders before
    // the settings are read (their messages may link to the folders).
    // OpenFolders makes the error handler and resolves the program folders;
    // ReadSettings reads (or writes) the settings, takes the API keys kept
    // outside them (environment, systemd credentials, desktop keyring),
    // selects the remembered source and sets the error handler's texts in
    // the settings' language.
    void OpenFolders(const std::string& programFolder, PlatformServices& platform, ErrorHandlerOptions options = {});
    SettingsReadOutcome ReadSettings(const WindowPlacement& window = {});
    SettingsReadOutcome StartUp(const std::string& programFolder, PlatformServices& platform,
                                ErrorHandlerOptions options = {});

    // The window's remembered choices (latest or historical, list or fund) in the request.
    void ApplyRememberedChoices();
    // The error messages in another language (the window's language changed).
    void SetMessageLanguage(const std::string& language);

    // The download lists of the list folder.
    std::vector<std::string> ListNames();
    // Reads, checks and repairs a list file into the request (empty when
    // there is none, or it cannot be read: the person is told).
    void ReadList(const std::string& fileName);

    // Latest or historical quotes: the request follows, and with it the last
    // trading day and the latest date the date range offers.
    void ChooseHistorical(bool historical);
    void DetermineLastTradingDay();

    // The settings dialog saved: its settings replace the session's, except
    // the download choices and the usage counters, which are the session's
    // own. With openedWith (what the dialog was opened with), a key the user
    // left as it was keeps the session's (the keyring may have answered
    // while the dialog was open).
    void TakeSavedSettings(const Settings& saved, const Settings* openedWith = nullptr);
    // A ticker search was made; one made while a run goes is counted again
    // when the run's counters come back (ApplyRunChanges).
    void CountSearch(SearchService service, bool duringRun);
    // A run ended: its usage counters, remaining figures and "don't ask me
    // again" choices, and the searches made meanwhile.
    void ApplyRunChanges(const RunChanges& changes);

    // The window's choices for a run.
    void TakeChoices(const WindowChoices& choices);
    // The chosen source has an API key. With keys for other sources only,
    // no run starts; without any key the run itself asks for an account.
    bool ChosenSourceHasKey() const;
    // A run of the window: copies of everything, with the choices remembered
    // in the copy's settings (the run takes its dates from them).
    RunSetup SetUpRun(const WindowChoices& choices, const std::string& listName,
                      std::vector<std::string>& hostNotices) const;
    // What a run with these choices would cost, as the window shows it before
    // GO (app/CostPreview.h): the plan the run would make, worked out on
    // copies without sending, writing or counting anything. Empty when no
    // run could start with them (no source, dates that cannot be read).
    std::string CostPreview(const WindowChoices& choices) const;
    // The unattended run: the session's own state, completed for the run.
    RunSetup& SetUpOwnRun(const std::string& listName, std::vector<std::string>& hostNotices);

    // Saves the last download choices, the window position (twips) and the
    // usage counters, at exit.
    void SaveChoices(const WindowChoices& choices, long windowXTwips, long windowYTwips, bool minimised);

    // Where "today" comes from; tests fix it.
    void SetToday(TodayClock today) { today_ = std::move(today); }

    ProgramFolders& folders() { return state_.folders; }
    Settings& settings() { return state_.settings; }
    const Settings& settings() const { return state_.settings; }
    DownloadRequest& request() { return state_.request; }
    MissingQuotes& missing() { return state_.missing; }
    DateRangeChoice& dates() { return dates_; }
    ErrorHandler& errors() const { return *errors_; }
    bool Started() const { return errors_ != nullptr; }
    const ErrorHandlerOptions& errorOptions() const { return errorOptions_; }
    UserInterface& ui() { return ui_; }

private:
    void CollectChoices(const WindowChoices& choices, Settings& into) const;
    ErrorContext ContextNow();

    void TakeKeysAtStart();

    UserInterface& ui_;
    ReportedDates reported_;
    RunSetup state_;
    KeyringAccess keyringAccess_;
    std::shared_ptr<KeyringKeysRead> keyringRead_;  // a background read not yet taken
    DateRangeChoice dates_;
    ErrorHandlerOptions errorOptions_;
    std::unique_ptr<ErrorHandler> errors_;
    TodayClock today_ = LocalClock();
    std::map<int, long> searchesDuringRun_;  // ticker searches while a run goes, by search button
};

}  // namespace tv
