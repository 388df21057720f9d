#include "cli/Program.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <fmt/format.h>

#include "app/CommandLineRequest.h"
#include "base/Clock.h"
#include "base/DayNumber.h"
#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "app/Leftovers.h"
#include "app/ResumeFile.h"
#include "report/RunReportReader.h"
#include "base/Environment.h"
#include "base/Numbers.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"
#include "base/FileKinds.h"
#include "base/TextFile.h"
#include "cli/ExitCodes.h"
#include "cli/TerminalUserInterface.h"
#include "app/ErrorContextFromState.h"
#include "base/ErrorHandler.h"
#include "base/ErrorLogFiles.h"
#include "download/HttpTransfer.h"
#include "download/RunPlan.h"
#include "app/OnlyNewDays.h"
#include "app/RunDownload.h"
#include "app/Session.h"
#include "download/ServiceProfiles.h"
#include "download/SourceHosts.h"
#include "i18n/Language.h"
#include "i18n/OwnTexts.h"
#include "report/RunReport.h"
#include "model/ListFiles.h"
#include "model/RunRequest.h"
#include "system/PlatformServices.h"

namespace tv::cli {
namespace {

// SIGINT and SIGTERM act as the Stop button of an unattended run.
StopToken gStop;

extern "C" void OnStopSignal(int) { gStop.Request(); }

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The list a run without /lst uses: the remembered one.
std::string SelectedListName(const DownloadRequest& request, const Settings& settings,
                             const std::vector<std::string>& listFiles) {
    if (!request.sDList.empty()) return request.sDList;
    const auto index = ParseWholeNumber(settings.choices.lastUsedList);
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < listFiles.size())
        return ListNameOf(listFiles[static_cast<std::size_t>(*index)]);
    return {};
}

void PrintFolders(const ProgramFolders& folders, const Settings& settings, const SettingsReadOutcome& outcome,
                  const std::vector<std::string>& lists) {
    fmt::print("Tallyvane {}.{}.{}\n", TALLYVANE_VERSION_MAJOR, TALLYVANE_VERSION_MINOR, TALLYVANE_VERSION_PATCH);
    if (outcome.defaultsWritten)
        fmt::print("Created the default settings: {}\n", folders.sSettingsPath);
    else
        fmt::print("Settings: {}\n", folders.sSettingsPath);
    if (!outcome.movedAsideTo.empty()) fmt::print("The old settings file was kept as {}\n", outcome.movedAsideTo);
    fmt::print("Download lists: {}\n", folders.sDownloadListPath);
    for (const auto& list : lists) fmt::print("  {}\n", list);
    fmt::print("Documents (logs): {}\n", folders.sDocumentsFolder);
    fmt::print("Storage folder: {}\n", settings.storageFolder);
    fmt::print("Temporary folder: {}\n", settings.temporaryFolder);
    fmt::print("For an unattended download see: tallyvane /help\n");
}

// Takes "--report FILE" out of the arguments. False when the option has no file.
bool TakeReportOption(std::vector<std::string>& args, std::string& reportPath) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--report") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) return false;
        reportPath = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

// Takes "--plan" out of the arguments: true when it was there.
bool TakePlanOption(std::vector<std::string>& args) {
    const auto found = std::find(args.begin(), args.end(), "--plan");
    if (found == args.end()) return false;
    args.erase(found);
    return true;
}

// --plan: the plan of the run the command line asks for, printed as JSON.
// Nothing is sent, written or counted.
int PrintPlan(const RunSetup& setup) {
    const RunRequest request = RunRequestOf(setup.request);
    std::optional<RunPlan> plan = MakeRunPlan(request, setup.settings, setup.bases);
    if (!plan) {
        fmt::print(stderr, "{}\n", OwnText("NoSourceSelected", setup.settings.language));
        return kExitInvalidCommandLine;
    }
    // With --update each fund with a readable file starts at that file's end,
    // as the run would ask it.
    const LocalDateTime now = ToLocal(std::chrono::system_clock::now());
    const UpdatePlan update = PlanOnlyNewDays(*plan, request, setup.settings, setup.request, setup.listName,
                                              fmt::format("{:04}-{:02}-{:02}", now.year, now.month, now.day));
    if (!update.note.empty()) fmt::print(stderr, "{}\n", update.note);
    fmt::print("{}\n", PlanPreviewJson(*plan));
    return 0;
}

// Takes "--update" out of the arguments; true when it was there.
bool TakeUpdateOption(std::vector<std::string>& args) {
    const auto found = std::find(args.begin(), args.end(), "--update");
    if (found == args.end()) return false;
    args.erase(std::remove(args.begin(), args.end(), "--update"), args.end());
    return true;
}

// Takes "--resume" out of the arguments; true when it was there.
bool TakeResumeOption(std::vector<std::string>& args) {
    const auto found = std::find(args.begin(), args.end(), "--resume");
    if (found == args.end()) return false;
    args.erase(std::remove(args.begin(), args.end(), "--resume"), args.end());
    return true;
}

// Takes "--retry REPORT" out of the arguments. False when the option has no file.
bool TakeRetryOption(std::vector<std::string>& args, std::string& reportPath) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--retry") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) return false;
        reportPath = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

template <typename... Args>
std::string OwnFormat(std::string_view id, const std::string& language, const Args&... args) {
    return fmt::format(fmt::runtime(OwnText(id, language)), args...);
}

// The command line read again with other pieces: the request then holds
// what they say. False (the reason printed) when they do not form a run.
bool ParseAgain(const std::vector<std::string>& args, Session& session, UserInterface& ui) {
    const CommandLineOutcome again = ParseCommandLineRequest(args, session.settings(), session.folders(),
                                                             session.request(), ui, session.errors(), LocalClock());
    if (again.kind == CommandLineOutcomeKind::UnattendedRun) return true;
    fmt::print(stderr, "{}\n", TerminalText(again.text));
    return false;
}

// --retry: the run asks only for the funds of the report with a service
// error, not requested or stopped, from the report's source when it names
// one. Nothing (a run of the command line) or the exit code to end with.
std::optional<int> TakeRetryFunds(const std::string& reportPath, const std::vector<std::string>& args, Session& session,
                                  UserInterface& ui) {
    const std::string& language = session.settings().language;
    std::string text;
    std::string problem;
    NullErrorSink quiet;
    std::optional<RunReport> report;
    if (!ReadFileFromDisk(reportPath, text, quiet, true, std::size_t{64} << 20))
        problem = OwnText("Retry.CannotRead", language);
    else
        report = RunReportFromJson(text, problem);
    if (!report) {
        fmt::print(stderr, "{}\n", OwnFormat("Retry.ReportUnreadable", language, reportPath, problem));
        return kExitInvalidCommandLine;
    }
    const std::string source = SourceCodeOfReport(*report);
    const ServiceProfile* current = OfferedProfileOf(session.request().source);
    if (!source.empty() && (current == nullptr || current->commandLineCode != source) &&
        !ParseAgain(ArgumentsWithSource(args, source), session, ui))
        return kExitInvalidCommandLine;
    std::vector<std::string> funds = FundsToRetry(*report);
    if (funds.empty()) {
        fmt::print("{}\n", OwnFormat("Retry.NothingToRetry", language, reportPath));
        return 0;
    }
    fmt::print("{}\n", OwnFormat("Retry.Fetching", language, funds.size(), reportPath));
    AskOnlyFor(session.request(), funds);
    return std::nullopt;
}

// --resume: the run asks only for the funds the resume file keeps for this
// list and source, with the choices of the run that left them. With nothing
// to continue the list is fetched as the command line says. False when the
// saved choices do not form a run (the reason printed).
bool TakeResumeFunds(const std::string& listName, const std::vector<std::string>& args, Session& session,
                     UserInterface& ui, bool& onlyNewDays) {
    const std::string& language = session.settings().language;
    const ServiceProfile* profile = OfferedProfileOf(session.request().source);
    const std::string source = profile != nullptr ? std::string(profile->commandLineCode) : std::string();
    const ResumeFileContents contents = ReadResumeFile(ResumeFilePath(session.folders()), language);
    if (!contents.problem.empty()) fmt::print(stderr, "{}\n", contents.problem);
    const ResumeEntry* entry = FindResumeEntry(contents.entries, listName, source);
    if (entry == nullptr || entry->funds.empty()) {
        fmt::print("{}\n", OwnFormat("Resume.NothingLeft", language, listName, source));
        return true;
    }
    const ResumeEntry saved = *entry;
    if (!ParseAgain(ArgumentsWithSavedChoices(args, saved), session, ui)) return false;
    fmt::print("{}\n", OwnFormat("Resume.Continuing", language, listName, source, saved.funds.size(), saved.made));
    AskOnlyFor(session.request(), saved.funds);
    if (saved.onlyNewDays) onlyNewDays = true;
    return true;
}

// The run report: a one-line summary on the terminal, and the JSON file when
// asked for. False when the file was asked for and not written. The target
// is looked at again: what was a file at the start may be a pipe or a device
// by now, and those are never replaced by a file.
bool TellReport(const RunReport& report, const std::string& reportPath, const std::string& language,
                ErrorSink& errors) {
    fmt::print("{}\n", RunReportSummary(report, language));
    if (reportPath.empty()) return true;
    std::string json = RunReportJson(report, language);
    if (!json.empty() && json.back() == '\n') json.pop_back();  // the writer ends the file
    const WriteTarget target = CheckWriteTarget(reportPath);
    if (target.ok() && WriteTextFile(target.writePath, WriteMode::Output, json, errors)) {
        fmt::print("{}\n", fmt::format(fmt::runtime(OwnText("Report.Written", language)), reportPath));
        return true;
    }
    std::string message = fmt::format(fmt::runtime(OwnText("Report.NotWritten", language)), reportPath);
    if (!target.ok()) message += ": " + WriteTargetReason(target, language);
    fmt::print("{}\n", message);
    return false;
}

// A report target that cannot take the report is refused before anything
// is downloaded: a pipe, a folder or a device, a missing folder, a folder
// where no file can be created.
bool ReportTargetUsable(const std::string& reportPath, const std::string& language) {
    if (reportPath.empty()) return true;
    const WriteTarget target = CheckWriteTarget(reportPath);
    if (target.ok()) return true;
    fmt::print(stderr, "{}\n",
               fmt::format(fmt::runtime(OwnText("Report.TargetRefused", language)), reportPath,
                           WriteTargetReason(target, language)));
    return false;
}

// How long to wait for another run writing to the storage folder: the
// default, or TALLYVANE_STORAGE_FOLDER_WAIT_SECONDS (for tests and scripts).
std::chrono::milliseconds StorageFolderWait(const EnvironmentLookup& environment) {
    const char* text = environment("TALLYVANE_STORAGE_FOLDER_WAIT_SECONDS");
    const auto seconds = text != nullptr ? ParseWholeNumber(text) : std::nullopt;
    if (!seconds || *seconds < 0) return kStorageFolderWait;
    return std::chrono::seconds(std::min<long long>(*seconds, 24 * 3600));
}

// A process that holds API keys leaves no core dump for anyone to read them
// from, and other processes of the user may not attach to it.
void KeepKeysOutOfDumps() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

int RunUnattended(RunEnvironment& run, const std::string& reportPath) {
    InstallStopSignals();
    KeepKeysOutOfDumps();
    const RunResult result = RunDownload(run);
    const RunSummary& s = result.fetched;
    const std::size_t funds = s.good + s.failed + s.skipped + s.notRequested + s.stopped;
    fmt::print("{} of {} funds downloaded", s.good, funds);
    if (s.failed) fmt::print(", {} without quotes", s.failed);
    if (s.notRequested) fmt::print(", {} not requested", s.notRequested);
    if (s.stopped) fmt::print(", {} stopped", s.stopped);
    fmt::print(".\n");
    if (!result.usage.empty()) fmt::print("{}\n", result.usage);
    if (result.converted && result.filesNotWritten == 0)
        fmt::print("Files written to {}\n", run.settings.storageFolder);
    if (!result.rawCopy.empty()) fmt::print("Raw download kept as {}\n", result.rawCopy);
    if (!result.missingLog.empty()) fmt::print("Funds without quotes are listed in {}\n", result.missingLog);
    if (result.cancelled) return ExitCodeOf(result);
    // A script that asked for the report reads it: one that was not written
    // must not pass for this run's, whatever became of the run.
    if (!TellReport(result.report, reportPath, run.settings.language, run.errors)) return kExitReportNotWritten;
    return ExitCodeOf(result);
}

}  // namespace

int RunProgram(int argc, char** argv) {
    TerminalUserInterface ui;
    DesktopPlatformServices platform;
    Session session(ui);
    const SettingsReadOutcome outcome = session.StartUp(ExecutableFolder(), platform);
    ProgramFolders& folders = session.folders();
    Settings& settings = session.settings();
    DownloadRequest& request = session.request();
    ErrorHandler& errors = session.errors();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const bool planOnly = TakePlanOption(args);
    // Leftovers of runs that were killed; the instance mark lives as long as
    // the program. A plan touches no file.
    const LeftoverOutcome leftovers = planOnly ? LeftoverOutcome{} : RemoveLeftoversAtStart(settings);
    const std::vector<std::string> lists = session.ListNames();

    std::string reportPath;
    if (!TakeReportOption(args, reportPath)) {
        fmt::print(stderr, "{}\n", OwnText("Report.OptionNeedsFile", settings.language));
        return kExitInvalidCommandLine;
    }
    bool onlyNewDays = TakeUpdateOption(args);
    const bool resume = TakeResumeOption(args);
    std::string retryPath;
    if (!TakeRetryOption(args, retryPath)) {
        fmt::print(stderr, "{}\n", OwnText("Retry.NeedsFile", settings.language));
        return kExitInvalidCommandLine;
    }
    if (resume && !retryPath.empty()) {
        fmt::print(stderr, "{}\n", OwnText("Retry.NotWithResume", settings.language));
        return kExitInvalidCommandLine;
    }
    const CommandLineOutcome commandLine =
        ParseCommandLineRequest(args, settings, folders, request, ui, errors, LocalClock());
    switch (commandLine.kind) {
        case CommandLineOutcomeKind::Help:
            fmt::print("{}\n", TerminalText(commandLine.text));
            for (const auto& list : lists) fmt::print("/lst,{}\n", ListNameOf(list));
            return 0;
        case CommandLineOutcomeKind::ParameterFile:
            fmt::print("{}\n{}\n", TerminalText(commandLine.text), commandLine.parameterFilePath);
            return 0;
        case CommandLineOutcomeKind::Invalid:
            fmt::print(stderr, "{}\n", TerminalText(commandLine.text));
            return kExitInvalidCommandLine;
        case CommandLineOutcomeKind::NoCommandLine:
            if (planOnly) {
                fmt::print(stderr, "{}\n", OwnText("Plan.NeedsRun", settings.language));
                return kExitInvalidCommandLine;
            }
            CleanUpErrorLog(folders.sDocumentsFolder, errors);
            PrintFolders(folders, settings, outcome, lists);
            return 0;
        case CommandLineOutcomeKind::UnattendedRun:
            break;
    }
    if (!retryPath.empty()) {
        if (const auto exitCode = TakeRetryFunds(retryPath, args, session, ui)) return *exitCode;
    } else if (resume && !TakeResumeFunds(SelectedListName(request, settings, lists), args, session, ui, onlyNewDays)) {
        return kExitInvalidCommandLine;
    }
    // Only new days are a matter of historical quotes; latest quotes are one
    // day already. A script asks for it each time: a tick in the window
    // does not change what a command line fetches.
    if (onlyNewDays && request.latestQuotes) {
        fmt::print(stderr, "{}\n", OwnText("Update.NeedsHistorical", settings.language));
        return kExitInvalidCommandLine;
    }
    request.onlyNewDays = onlyNewDays;
    if (planOnly) {
        std::vector<std::string> notices;
        const RunSetup& setup = session.SetUpOwnRun(SelectedListName(request, settings, lists), notices);
        for (const auto& notice : notices) fmt::print(stderr, "{}\n", notice);
        return PrintPlan(setup);
    }
    if (!ReportTargetUsable(reportPath, settings.language)) return kExitInvalidCommandLine;

    CleanUpErrorLog(folders.sDocumentsFolder, errors);
    std::vector<std::string> notices;
    RunSetup& setup = session.SetUpOwnRun(SelectedListName(request, settings, lists), notices);
    for (const auto& notice : notices) fmt::print(stderr, "{}\n", notice);
    RunEnvironment environment = RunEnvironmentOf(setup, ui, errors, gStop);
    environment.storageFolderWait = StorageFolderWait(ProcessEnvironment());
    return RunUnattended(environment, reportPath);
}

}  // namespace tv::cli
