/*
 * Keeps one RunSetup, state_, as the session's folders, settings, request and missing-quote
 * choices, and hands it to both front ends. Start-up has a fixed order: OpenFolders builds the
 * error handler, whose context callback reads state_ and dates_ whenever it reports. ReadSettings
 * comes next and takes the API keys, either at once or through a background keyring read that
 * TakeKeyringAnswer later applies. The window's runs get a full copy from SetUpRun, while the
 * unattended run gets state_ itself from SetUpOwnRun. When a run ends, ApplyRunChanges takes back
 * its counters and adds the ticker searches made while it ran.
 */
#include "app/Session.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include <fmt/format.h>

#include "app/CostPreview.h"
#include "app/TradingDayRequest.h"
#include "base/Environment.h"
#include "base/Keyring.h"
#include "download/ApiKeySources.h"
#include "download/HttpTransfer.h"
#include "download/RunPlan.h"
#include "download/ServiceProfiles.h"
#include "i18n/Language.h"
#include "model/DownloadListCheck.h"
#include "app/ErrorContextFromState.h"
#include "model/ListFiles.h"
#include "model/RunRequest.h"
#include "model/TradingDay.h"

namespace tv {

// The braced values fill ErrorHandlerTexts in the order of its members, so this list must follow
// that order.
ErrorHandlerTexts ErrorHandlerTextsIn(const std::string& language) {
    const LanguageTable table(language);
    return {
        table.Line(TextId::ErrorLogWritten), table.Line(TextId::OpenLogFolder), table.Line(TextId::MailErrorQuestion),
        table.Line(TextId::MailErrorTitle),  table.Line(TextId::Yes),           table.Line(TextId::No)};
}

RunEnvironment RunEnvironmentOf(RunSetup& setup, UserInterface& ui, ErrorSink& errors, StopToken& stop) {
    RunEnvironment run{setup.folders, setup.settings, setup.request, ui, errors, stop, setup.missing};
    run.bases = setup.bases;
    run.sUserAgent = setup.userAgent;
    run.listName = setup.listName;
    run.keyringTrouble = setup.keyringTrouble;
    // The settings hold the connect time-out in seconds and the transfer wants milliseconds: 30
    // becomes 30000. The low-speed time stays in seconds.
    run.http.connectTimeoutMs = setup.settings.lConnectTimeOut * 1000;
    run.http.lowSpeedTimeSeconds = setup.settings.lLowSpeedTimeOut;
    return run;
}

Session::Session(UserInterface& ui, ReportedDates reported) : ui_(ui), reported_(reported) {}

// keyringRead_ is shared, so a background read can outlive the session. Forget is called on it
// before the session goes.
Session::~Session() {
    if (keyringRead_) keyringRead_->Forget();
}

// Called through the error handler's callback each time it reports. FromDateRange works on a copy
// of the request whose date fields are replaced by the range's start and end, zero-padded: month 3
// becomes "03".
ErrorContext Session::ContextNow() {
    if (reported_ == ReportedDates::FromRequest)
        return MakeErrorContext(state_.settings, state_.request, state_.folders);
    // The report shows the dates as they are chosen now.
    DownloadRequest shown = state_.request;
    const SelectedDate start = dates_.Start(), end = dates_.End();
    shown.sStartYear = fmt::format("{:04}", start.year);
    shown.sStartMonth = fmt::format("{:02}", start.month);
    shown.sStartDay = fmt::format("{:02}", start.day);
    shown.sEndYear = fmt::format("{:04}", end.year);
    shown.sEndMonth = fmt::format("{:02}", end.month);
    shown.sEndDay = fmt::format("{:02}", end.day);
    return MakeErrorContext(state_.settings, shown, state_.folders);
}

// ---------------------------------------------------------------- start-up

void Session::OpenFolders(const std::string& programFolder, PlatformServices& platform, ErrorHandlerOptions options) {
    // The lambda captures this, so the handler reads the session's state at report time and must
    // not outlive it. errorOptions_ is replaced here, so texts set by an earlier
    // SetMessageLanguage call are lost.
    errorOptions_ = std::move(options);
    errors_ = std::make_unique<ErrorHandler>(
        ui_, platform, [this] { return ContextNow(); }, errorOptions_);
    FolderEnvironment where;
    where.programFolder = programFolder;
    // Resolving the folders already reports through the handler. ReadSettings, ListNames, ReadList
    // and SaveChoices dereference errors_ without a check, so OpenFolders must run before any of
    // them; Started tells whether it has.
    state_.folders = SetProgramPaths(where, *errors_);
}

SettingsReadOutcome Session::ReadSettings(const WindowPlacement& window) {
    SettingsContext context{state_.folders, state_.settings, state_.request, ui_, *errors_};
    context.window = window;
    const SettingsReadOutcome outcome = ReadAndCorrectSettings(context);
    // Keys are taken only after the settings are read, because TakeKeysAtStart works on them. The
    // language is set last, from the settings as read.
    TakeKeysAtStart();
    SelectSourceBySettingValue(state_.settings.sourceSetting, state_.request);
    SetMessageLanguage(state_.settings.language);
    return outcome;
}

void Session::TakeKeysAtStart() {
    // Clears the trouble and drops any earlier background read, so a second start-up never applies
    // a stale answer.
    state_.keyringTrouble = {};
    if (keyringRead_) keyringRead_->Forget();
    keyringRead_.reset();
    TakeOutsideKeys(state_.settings, KeySources{});
    if (!state_.settings.bKeysInKeyring) return;
    // Without an open function, a null keyring is passed on to the read.
    std::unique_ptr<Keyring> keyring = keyringAccess_.open ? keyringAccess_.open() : nullptr;
    // With a callback, the read runs in the background, and the trouble stays empty until
    // TakeKeyringAnswer takes the answer.
    if (keyringAccess_.answered) {
        keyringRead_ =
            KeyringKeysRead::Start(std::move(keyring), KeyFieldsOf(state_.settings), keyringAccess_.answered);
        return;
    }
    // Every keyring call is time-limited, so a silent keyring costs one short wait.
    const KeyringKeys answer = ReadKeyringKeys(keyring.get());
    state_.keyringTrouble = answer.trouble;
    TakeKeyringKeys(state_.settings, answer);
}

bool Session::KeyringAnswerPending() const { return keyringRead_ && !keyringRead_->Answer(); }

// Returns false while there is no read or no answer yet. The key fields as they were when the
// keyring was asked are passed along, so a key changed since can stay. The read is reset
// afterwards, so a second call returns false.
bool Session::TakeKeyringAnswer() {
    if (!keyringRead_) return false;
    const std::optional<KeyringKeys> answer = keyringRead_->Answer();
    if (!answer) return false;
    TakeKeyringKeys(state_.settings, *answer, &keyringRead_->fieldsWhenAsked());
    state_.keyringTrouble = answer->trouble;
    keyringRead_.reset();
    return true;
}

void Session::SelectRememberedSource() { SelectSourceBySettingValue(state_.settings.sourceSetting, state_.request); }

SettingsReadOutcome Session::StartUp(const std::string& programFolder, PlatformServices& platform,
                                     ErrorHandlerOptions options) {
    OpenFolders(programFolder, platform, std::move(options));
    return ReadSettings();
}

void Session::ApplyRememberedChoices() { tv::ApplyRememberedChoices(state_.settings, state_.request); }

void Session::SetMessageLanguage(const std::string& language) {
    errorOptions_.texts = ErrorHandlerTextsIn(language);
    if (errors_) errors_->SetTexts(errorOptions_.texts);
}

std::vector<std::string> Session::ListNames() {
    return FillDownloadListNames(state_.settings, state_.folders, ui_, *errors_);
}

// listText is cleared first, so an empty name or an unreadable file leaves the request with no
// list.
void Session::ReadList(const std::string& fileName) {
    state_.request.listText.clear();
    if (fileName.empty()) return;
    std::string text;
    if (!ReadDownloadListText(state_.folders, fileName, text, *errors_)) {
        ui_.ShowMessage(ListNotReadableMessage(state_.folders, fileName, state_.settings.language), {});
        return;
    }
    CheckDownloadList(text, fileName, state_.settings, state_.folders, ui_, *errors_);
    state_.request.listText = text;
}

// ---------------------------------------------------------------- dates

void Session::ChooseHistorical(bool historical) {
    // latestQuotes is always the opposite of historical.
    state_.request.historical = historical;
    state_.request.latestQuotes = !historical;
    DetermineLastTradingDay();
}

void Session::DetermineLastTradingDay() {
    DownloadRequest& request = state_.request;
    FindLastTradingDay(request, today_());
    // The "0" prefix lets an empty field read as 0 instead of throwing: "" becomes "0", which
    // reads as 0, and "7" becomes "07", which reads as 7.
    dates_.SetLatestSelectable(std::stoi("0" + request.sComboYear), std::stoi("0" + request.sComboMonth),
                               std::stoi("0" + request.sComboDay));
}

// ---------------------------------------------------------------- counters

void Session::TakeSavedSettings(const Settings& saved, const Settings* openedWith) {
    // The dialog worked on a copy: what changed meanwhile is kept.
    const RunChanges counters = RunChangesOf(state_.settings, state_.missing);
    // The choices and the current key fields are taken before saved overwrites the settings.
    const DownloadChoices choices = state_.settings.choices;
    const KeyFields keysNow = KeyFieldsOf(state_.settings);
    state_.settings = saved;
    // For each offered source, a saved key equal to the one the dialog opened with was left
    // untouched by the user. It takes the session's current key instead, which may have come from
    // the keyring meanwhile.
    if (openedWith != nullptr) {
        for (const auto& profile : ServiceProfiles()) {
            if (!profile.offered) continue;
            std::string& field = state_.settings.Account(profile.source).apiKey;
            if (field == openedWith->Account(profile.source).apiKey)
                field = keysNow.at(std::string(profile.credentialName));
        }
    }
    // The session's own choices go back in, and then the counters taken before the overwrite.
    state_.settings.choices = choices;
    counters.ApplyTo(state_.settings);
}

// The search counts at once. During a run it is also kept by service, because the run's changes
// overwrite the counters from its start-of-run copy: two searches made during the run are added
// back after that overwrite.
void Session::CountSearch(SearchService service, bool duringRun) {
    CountSearchRequest(service, state_.settings);
    if (duringRun) ++searchesDuringRun_[static_cast<int>(service)];
}

void Session::ApplyRunChanges(const RunChanges& changes) {
    changes.ApplyTo(state_.settings);
    // The run counted from the counters it started with: searches made in
    // the meantime count on top.
    for (const auto& [index, count] : searchesDuringRun_)
        state_.settings.Account(SourceOfSearch(static_cast<SearchService>(index))).count += count;
    // Cleared, so the next run does not add these searches again.
    searchesDuringRun_.clear();
    state_.missing.bDontShowFailures = changes.bDontShowFailures;
    state_.missing.bDontShowNoQuotes = changes.bDontShowNoQuotes;
}

// ---------------------------------------------------------------- a run

namespace {

void ApplyChoices(const WindowChoices& choices, DownloadRequest& request) {
    request.source = choices.source;
    request.historical = choices.historical;
    request.latestQuotes = !choices.historical;
    request.bList = choices.completeList;
    // Only-new-days holds only for historical quotes: if latest quotes are chosen with the box
    // ticked, it is false.
    request.onlyNewDays = choices.historical && choices.onlyNewDays;
    request.fundSelectorIndex = choices.fund;
    request.bCmdLine = false;
}

}  // namespace

void Session::TakeChoices(const WindowChoices& choices) { ApplyChoices(choices, state_.request); }

bool Session::ChosenSourceHasKey() const {
    const ServiceProfile* profile = OfferedProfileOf(state_.request.source);
    return profile != nullptr && !ApiKeyOf(*profile, state_.settings).empty();
}

void Session::CollectChoices(const WindowChoices& choices, Settings& into) const {
    dates_.StoreIndexes(into.choices);
    into.choices.today = !choices.historical;
    into.choices.completeList = choices.completeList;
    into.choices.onlyNewDays = choices.onlyNewDays;
    into.choices.fund = choices.fund;
    // A list index of -1 (none) is stored as "0". sourceSetting changes only when the chosen
    // source has an offered profile.
    into.choices.lastUsedList = std::to_string(std::max(0, choices.list));
    if (const ServiceProfile* profile = OfferedProfileOf(choices.source))
        into.sourceSetting = std::string(profile->settingValue);
}

RunSetup Session::SetUpRun(const WindowChoices& choices, const std::string& listName,
                           std::vector<std::string>& hostNotices) const {
    // The whole state is copied, so the run and the window do not share it. Host notices found
    // while reading the service bases are appended for the caller.
    RunSetup run = state_;
    CollectChoices(choices, run.settings);
    // The run takes its dates from the date range's indexes.
    run.settings.bRememberDownloadSettings = true;
    run.bases = ServiceBasesFromEnvironment(ProcessEnvironment(), hostNotices);
    run.listName = listName;
    run.userAgent = MakeUserAgent(ProgramVersion{});
    run.today = today_();
    return run;
}

std::string Session::CostPreview(const WindowChoices& choices) const {
    // CostPreview throws these notices away. The silent interface and the null error sink keep the
    // preview from showing or logging anything.
    std::vector<std::string> notices;  // told when a run starts
    RunSetup run = SetUpRun(choices, state_.listName, notices);
    // SetUpRun writes the choices only into the copy's settings, so the copy's request takes them
    // here.
    ApplyChoices(choices, run.request);
    SilentUserInterface quiet;
    NullErrorSink errors;
    CommandLineEffects effects;
    // Dates that cannot be prepared, or a request with no plan, give an empty text.
    if (!PrepareRequestDates(run.settings, run.folders, run.request, quiet, errors, run.today, effects)) return {};
    const std::optional<RunPlan> plan = MakeRunPlan(RunRequestOf(run.request), run.settings, run.bases);
    return plan ? CostPreviewText(*plan, run.settings.language) : std::string();
}

RunSetup& Session::SetUpOwnRun(const std::string& listName, std::vector<std::string>& hostNotices) {
    // Fills state_ itself and returns it, so the unattended run's changes land in the session
    // directly.
    state_.bases = ServiceBasesFromEnvironment(ProcessEnvironment(), hostNotices);
    state_.listName = listName;
    state_.userAgent = MakeUserAgent(ProgramVersion{});
    state_.today = today_();
    return state_;
}

void Session::SaveChoices(const WindowChoices& choices, long windowXTwips, long windowYTwips, bool minimised) {
    CollectChoices(choices, state_.settings);
    // The window position is stored as number text in twips. Of the window placement, only
    // minimised is set in the context passed on for saving.
    state_.settings.sWindowX = NumberText(windowXTwips);
    state_.settings.sWindowY = NumberText(windowYTwips);
    SettingsContext context{state_.folders, state_.settings, state_.request, ui_, *errors_};
    context.window.minimised = minimised;
    SaveDownloadChoices(context);
}

}  // namespace tv
