// The prepare phase: the checks that spend none of the allowance, the
// request snapshot, the plan and the jobs.

#include "app/RunPhases.h"
#include "convert/FileNames.h"
#include "download/ApiKeySources.h"
#include "download/ServiceErrors.h"

namespace tv {
namespace {

// Without any API key nothing can be asked: the user is sent to the accounts.
bool HasAccount(RunEnvironment& run, const LanguageTable& texts, RunResult& result) {
    if (AnyApiKey(run.settings)) return true;
    UserInterface& ui = run.ui;
    Question question;
    question.prompt = texts.Line(TextId::NoAccountMessage) + "\r\n" + texts.Line(TextId::NoAccountMessageEnd);
    question.title = texts.Line(TextId::NoAccountTitle);
    question.icon = MsgIcon::Information;
    question.buttons = {"OK"};
    // Unattended, nobody opens the Accounts page: say where the keys were sought.
    if (ui.IsUnattended())
        ui.ShowMessage(texts.Line(TextId::NoAccountMessage) + " " + texts.Line(TextId::NoAccountMessageEnd) + "\n" +
                       NoKeyExplanation(OfferedProfileOf(run.request.source), run.settings, run.folders.sSettingsPath,
                                        run.keyringTrouble, ProcessEnvironment()));
    else
        ui.MsgCstm(question);
    result.settingsToCorrect = SettingsToCorrect::Accounts;
    result.cancelled = true;
    return false;
}

// Quotes that cannot be saved only cost the allowance: the folder is checked first.
bool StorageFolderUsable(RunEnvironment& run, RunResult& result) {
    const Settings& settings = run.settings;
    if (!CheckStorageFolder(settings, run.ui)) result.settingsToCorrect = SettingsToCorrect::StorageFolder;
    if (FolderIsWritable(settings.storageFolder)) return true;
    run.ui.ShowMessage(Own("StorageFolderNotWritable", settings.language, settings.storageFolder));
    result.cancelled = true;
    return false;
}

std::string TodayText(const Clock& now) {
    const LocalDateTime t = ToLocal(now());
    return fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day);
}

// Fetching only new days: each fund with a readable file asks from the end
// of that file on. In a file layout other than one file per stock it has
// no effect, and the run says so once.
UpdatePlan PlanUpdate(RunEnvironment& run, const RunRequest& request, RunPlan& plan) {
    UpdatePlan update = PlanOnlyNewDays(plan, request, run.settings, run.request, run.listName, TodayText(run.now));
    if (!update.note.empty()) {
        // The terminal shows the activity line too: one of the two says it.
        if (run.ui.IsUnattended())
            run.ui.ShowMessage(update.note);
        else
            run.ui.SetActivity(update.note);
    }
    return update;
}

std::vector<FundJob> JobsOf(const RunPlan& plan) {
    std::vector<FundJob> jobs;
    jobs.reserve(plan.funds.size());
    for (const auto& fund : plan.funds) jobs.push_back({fund.FundText(), fund.url});
    return jobs;
}

// How many funds, from the top of the list, what is left of the day's and
// month's allowances lets the run ask for; the rest wait for another day.
// Minute and hour limits only make the run wait, and are left out.
std::size_t FundsThatFit(const RunPlan& plan, const std::string& service, const std::string& language,
                         std::string& reason) {
    std::optional<long> left;
    AllowanceWindow window = AllowanceWindow::Day;
    for (const AllowanceCheck& check : plan.allowance) {
        // A remaining figure the service reported is what was left at its
        // last answer: it may have been renewed since, and holding funds back
        // on it would never ask the service again to learn that. Only the
        // program's own counters, which know their day and month, hold back;
        // a service that says it is used up still ends the run.
        if (check.paced || !check.left || check.setting.empty()) continue;
        if (check.window != AllowanceWindow::Day && check.window != AllowanceWindow::Month) continue;
        if (!left || *check.left < *left) {
            left = *check.left;
            window = check.window;
        }
    }
    if (!left || plan.counted <= *left) return plan.funds.size();
    long requests = 0;
    std::size_t fit = 0;
    for (; fit < plan.funds.size(); ++fit) {
        const long cost = plan.funds[fit].url.empty() ? 0 : 1;
        if (requests + cost > *left) break;
        requests += cost;
    }
    reason = Own(window == AllowanceWindow::Month ? "Resume.MonthUsedUp" : "Resume.DayUsedUp", language, service);
    return fit;
}

}  // namespace

std::optional<PreparedRun> PrepareRun(RunEnvironment& run, const LanguageTable& texts, RunResult& result) {
    if (!HasAccount(run, texts, result)) return std::nullopt;
    if (!StorageFolderUsable(run, result)) return std::nullopt;

    RunRequest request = RunRequestOf(run.request);
    std::optional<RunPlan> plan = MakeRunPlan(request, run.settings, run.bases);
    if (!plan) {
        run.ui.ShowMessage(OwnText("NoSourceSelected", run.settings.language));
        result.cancelled = true;
        return std::nullopt;
    }
    // A request without its key only costs a refusal from the service.
    if (const ServiceProfile* profile = OfferedProfileOf(request.source);
        profile != nullptr && ApiKeyOf(*profile, run.settings).empty()) {
        run.ui.ShowMessage(NoKeyExplanation(profile, run.settings, run.folders.sSettingsPath, run.keyringTrouble,
                                            ProcessEnvironment()));
        result.settingsToCorrect = SettingsToCorrect::Accounts;
        result.cancelled = true;
        return std::nullopt;
    }
    if (plan->funds.empty()) {
        ReportNothingDownloaded(true, request.quotes == QuoteKind::Historical, run.settings, run.missing, run.folders,
                                run.ui, texts, run.errors);
        result.cancelled = true;
        return std::nullopt;
    }
    UpdatePlan update = PlanUpdate(run, request, *plan);
    std::vector<FundJob> jobs = JobsOf(*plan);
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    std::string heldBackReason;
    const std::size_t fetchCount = FundsThatFit(*plan, plan->service, run.settings.language, heldBackReason);
    return PreparedRun{std::move(request), std::move(*plan),         profile, std::move(jobs), std::move(update),
                       fetchCount,         std::move(heldBackReason)};
}

// One run at a time writes to the storage folder: files appended to are read
// during the download and replaced at its end, so the folder is held from
// before the first request until the files are in place. Waiting first also
// spends none of the allowance on quotes that could not be saved. False
// (result filled in) when the run cannot go on: Stop, or still busy after
// the unattended wait. A file system without locks leaves the run as it was.
bool TakeStorageFolder(RunEnvironment& run, StorageFolderLock& lock, RunResult& result) {
    const std::string& folder = run.settings.storageFolder;
    const std::string& language = run.settings.language;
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

bool CreateRawFile(RunEnvironment& run, const LanguageTable& texts, RawDownloadFile& raw, RunResult& result) {
    if (raw.Create(run.settings.temporaryFolder, run.now(), run.now, run.errors)) return true;
    run.ui.ShowMessage(texts.Line(TextId::FilesNotCreated));
    result.cancelled = true;
    return false;
}

}  // namespace tv
