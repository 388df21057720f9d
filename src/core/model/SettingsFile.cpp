#include "model/SettingsFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "model/ServiceSettingsKeys.h"
#include "model/SettingsKeys.h"
#include "base/SettingsValues.h"
#include "model/CounterTime.h"
#include "base/FileKinds.h"
#include "base/TextFile.h"
#include "base/TextLines.h"
#include "i18n/Language.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSettingsReadLimit = 1 << 20;

std::optional<std::string> LookUp(const std::vector<std::string>& lines, std::string_view key) {
    std::string value;
    if (!ReadSettings(lines, key, value)) return std::nullopt;
    return value;
}

// A preset for Excel decides the decimal sign; without any preset the
// decimal sign is a point.
void ApplyDecimalRule(const std::optional<std::string>& taProgram, Settings& s) {
    if (!taProgram)
        s.bDecimalDot = true;
    else if (*taProgram == "Excel ; ,")
        s.bDecimalDot = false;
    else if (*taProgram == "Excel , .")
        s.bDecimalDot = true;
}

// A count kept per hour that was saved more than an hour ago, or one kept
// per day that was saved on another day (or at a time not known), no longer
// counts: it would hold a list back for an allowance renewed since.
void ResetAgedCounts(SettingsContext& context) {
    Settings& s = context.settings;
    std::string_view savedAtKey;
    for (const SettingsKey& key : SettingsKeys())
        if (key.write == WriteCountersSavedAt) savedAtKey = key.name;
    for (const ServiceSettingsKey& row : ServiceSettingsKeys()) {
        if (row.reset == CountReset::AfterAnHour) {
            Trap trap{"frmTallyvane.ReadSettings"};
            trap.details = fmt::format("{}={}", savedAtKey, s.countersSavedAt);
            if (Guarded(context.errors, trap, false,
                        [&] { return CounterOlderThanAnHour(s.countersSavedAt, context.now()); }))
                s.Account(row.source).count = 0;
        } else if (row.reset == CountReset::NewDay) {
            if (!CountersSavedToday(s.countersSavedAt, context.now())) s.Account(row.source).count = 0;
        }
    }
}

// Reads every key of the table from the settings lines, then the rules that
// join several keys.
void ApplySettingsLines(const std::vector<std::string>& lines, SettingsContext& context, bool& corrected) {
    Settings& s = context.settings;
    SettingsReadState state{s, context.folders, context.errors, context.environment};
    for (const SettingsKey& key : SettingsKeys()) ReadSettingsKey(key, LookUp(lines, key.name), state);
    corrected = corrected || state.corrected;

    ApplyDecimalRule(LookUp(lines, "TA-program"), s);
    ResetAgedCounts(context);

    DownloadRequest& request = context.request;
    request.latestQuotes = s.choices.today;
    request.historical = !s.choices.today;
    request.bList = s.choices.completeList;
    request.onlyNewDays = s.choices.onlyNewDays;
}

// The whole file text: every key of the table in its order. Keys the
// caller does not own, and keys the table does not know, are taken from the
// existing lines as they stand; unknown lines follow the known keys.
std::string ComposeSettings(const SettingsWriteState& state, const std::vector<std::string>& existing,
                            unsigned ownedBy) {
    std::vector<std::string> out;
    const bool remember = state.settings.bRememberDownloadSettings;
    for (const SettingsKey& key : SettingsKeys()) {
        if (!(key.writers & ownedBy)) {
            std::size_t index = 0;
            std::string ignored;
            if (ReadSettings(existing, key.name, "=", ignored, index)) {
                out.push_back(existing[index]);
                continue;
            }
        }
        if (key.downloadChoice && !remember)
            out.emplace_back(key.name);  // a bare name reads as missing
        else
            out.push_back(fmt::format("{}={}", key.name, SettingsKeyValue(key, state)));
    }
    for (const auto& line : existing) {
        if (TrimBlanks(line).empty()) continue;
        const std::string_view name = std::string_view(line).substr(0, line.find('='));
        if (FindSettingsKey(name) == nullptr) out.push_back(line);
    }
    return JoinCrLf(out);
}

// Moves an unusable settings file aside so nothing it held is lost.
std::string MoveAside(const std::string& path, std::chrono::system_clock::time_point now, ErrorSink& errors) {
    const LocalDateTime t = ToLocal(now);
    const std::string base = fmt::format("{}.broken-{:04}-{:02}-{:02}", path, t.year, t.month, t.day);
    Trap trap{"frmTallyvane.ReadSettings"};
    trap.checkpoint = 50;
    return Guarded(errors, trap, std::string(), [&] {
        std::string target = base;
        std::error_code ignored;
        for (int n = 2; fs::exists(target, ignored); ++n) target = fmt::format("{}-{}", base, n);
        fs::rename(path, target);
        return target;
    });
}

std::string MovedAsideMessage(const std::string& language, const std::string& where) {
    return fmt::format(fmt::runtime(OwnText("SettingsMovedAside", language)), where);
}

void ResetRememberedDates(Settings& settings, std::chrono::system_clock::time_point now) {
    const LocalDateTime today = ToLocal(now);
    settings.choices.yearStart = 18;
    settings.choices.monthStart = 10;
    settings.choices.monthEnd = 11;
    settings.choices.dayEnd = today.day - 1;
    settings.choices.dayStart = std::max(0L, settings.choices.dayEnd - 5);
    settings.choices.lastUsedList = "0";
}

// The reading sequence proper; throws std::out_of_range on an index fault.
SettingsReadOutcome ReadSequence(SettingsContext& context) {
    SettingsReadOutcome outcome;
    const std::string& path = context.folders.sSettingsPath;
    std::string text;
    // A link to nothing, or a file that cannot even be looked at, is there too.
    const bool exists = KindOfFile(path) != FileKind::Missing;
    const bool read = ReadFileFromDisk(path, text, context.errors, false, kSettingsReadLimit);
    const bool hasLineEnd = text.find_first_of("\r\n") != std::string::npos;

    if (read && !text.empty() && hasLineEnd) {
        const auto lines = SettingsLines(text);
        ApplySettingsLines(lines, context, outcome.corrected);
        outcome.fileUsed = true;
        return outcome;
    }

    // No usable file. Whatever is there and holds something is kept aside.
    const bool holdsSomething = exists && (!read || !TrimBlanks(text).empty());
    if (holdsSomething) {
        outcome.movedAsideTo = MoveAside(path, context.now(), context.errors);
        if (outcome.movedAsideTo.empty()) {
            // It could not be moved: never overwrite it. Work with defaults in memory.
            bool corrected = false;
            const auto lines = SettingsLines(ComposeDefaultSettings(context.settings, context.window));
            ApplySettingsLines(lines, context, corrected);
            return outcome;
        }
    }
    context.settings.language = DefaultLanguage(context.environment);
    outcome.defaultsWritten = WriteDefaultSettings(context);
    const LanguageTable texts(context.settings.language);
    if (!outcome.movedAsideTo.empty())
        context.ui.ShowMessage(MovedAsideMessage(context.settings.language, outcome.movedAsideTo));
    if (outcome.defaultsWritten) {
        context.ui.ShowMessage(texts.Line(TextId::DefaultSettingsActivated));
        context.ui.OpenSettingsDialog();
    } else {
        context.ui.ShowMessage(texts.Line(TextId::SettingsNotWritten));
    }
    ResetRememberedDates(context.settings, context.now());
    return outcome;
}

}  // namespace

std::string NumberText(long value) { return value >= 0 ? fmt::format(" {}", value) : fmt::format("{}", value); }

std::vector<std::string> SettingsLines(const std::string& text) { return SplitLines(text); }

Settings DefaultSettings(const Settings& settings, const WindowPlacement& window) {
    Settings defaults;
    defaults.storageFolder = settings.storageFolder;
    defaults.temporaryFolder = settings.temporaryFolder;
    defaults.language = settings.language;
    defaults.strTaProgram = "MetaStock ASCII 8 columns";
    // Centred on the screen.
    defaults.sWindowX = NumberText((window.screenWidth - window.windowWidth) / 2);
    defaults.sWindowY = NumberText((window.screenHeight - window.windowHeight) / 2);
    return defaults;
}

std::string ComposeDefaultSettings(const Settings& settings, const WindowPlacement& window) {
    return JoinCrLf(DefaultSettingsLines(DefaultSettings(settings, window)));
}

std::string ComposeSettingsText(const Settings& settings, const std::vector<std::string>& existingLines) {
    return ComposeSettings(SettingsWriteState{.settings = settings}, existingLines, kOwnedByDialog);
}

bool SaveAllSettings(const std::string& path, const Settings& settings, ErrorSink& errors, std::string* notice) {
    if (notice != nullptr) notice->clear();
    std::string text;
    std::vector<std::string> existing;
    if (ReadFileFromDisk(path, text, errors, false, kSettingsReadLimit)) {
        existing = SettingsLines(text);
    } else if (KindOfFile(path) != FileKind::Missing) {
        // What is there was not read, so its keys are unknown: keep it aside
        // rather than write over it.
        const std::string keptAs = MoveAside(path, std::chrono::system_clock::now(), errors);
        const std::string id = keptAs.empty() ? "SettingsNotReplaced" : "SettingsKeptAside";
        if (notice != nullptr)
            *notice = fmt::format(fmt::runtime(OwnText(id, settings.language)), keptAs.empty() ? path : keptAs);
        if (keptAs.empty()) return false;
    }
    return WriteTextFile(path, WriteMode::Output, ComposeSettingsText(settings, existing), errors, {.ownerOnly = true});
}

bool WriteDefaultSettings(SettingsContext& context) {
    Settings& s = context.settings;
    EnsureTempFolder(context.folders, s, context.errors);
    s.language = DefaultLanguage(context.environment);
    s.storageFolder = DefaultStorageFolder(context.folders);
    EnsureFolder(s.storageFolder, context.errors);

    const std::string text = ComposeDefaultSettings(s, context.window);
    const bool written =
        WriteTextFile(context.folders.sSettingsPath, WriteMode::Output, text, context.errors, {.ownerOnly = true});
    // The defaults are in force whether or not the file could be written.
    bool corrected = false;
    ApplySettingsLines(SettingsLines(text), context, corrected);
    context.request.historical = true;
    context.request.latestQuotes = false;
    context.request.bList = true;
    return written;
}

SettingsReadOutcome ReadSettingsFile(SettingsContext& context) {
    try {
        return ReadSequence(context);
    } catch (const std::out_of_range&) {
        // An index fault while reading: keep the file aside and start again with defaults.
        Trap trap{"frmTallyvane.ReadSettings"};
        ReportCurrentException(context.errors, trap);
        SettingsReadOutcome outcome;
        outcome.movedAsideTo = MoveAside(context.folders.sSettingsPath, context.now(), context.errors);
        if (outcome.movedAsideTo.empty()) return outcome;
        context.ui.ShowMessage(MovedAsideMessage(context.settings.language, outcome.movedAsideTo));
        const SettingsReadOutcome again = ReadSequence(context);
        outcome.defaultsWritten = again.defaultsWritten;
        return outcome;
    } catch (...) {
        Trap trap{"frmTallyvane.ReadSettings"};
        ReportCurrentException(context.errors, trap);
        return {};
    }
}

SettingsReadOutcome ReadAndCorrectSettings(SettingsContext& context) {
    SettingsReadOutcome outcome = ReadSettingsFile(context);
    if (outcome.corrected) {
        context.ui.ShowMessage(LanguageTable(context.settings.language).Line(TextId::InvalidSettings));
        context.ui.OpenSettingsDialog();
    }
    return outcome;
}

void SaveDownloadChoices(SettingsContext& context) {
    const DownloadRequest& request = context.request;
    if (!context.settings.bRememberDownloadSettings || request.bCmdLine) return;

    Trap trap{"frmTallyvane.SaveDownloadChoices"};
    GuardedVoid(context.errors, trap, [&] {
        std::string text;
        if (!ReadFileFromDisk(context.folders.sSettingsPath, text, context.errors, false, kSettingsReadLimit)) return;
        trap.checkpoint = 5;
        std::vector<std::string> lines = SettingsLines(text);
        // A file shorter than the position of "Last used list", or without
        // that line, was not written by the program; leave it as it is.
        std::size_t listLine = 0;
        std::string ignored;
        if (lines.size() < 9 || !ReadSettings(lines, "Last used list", "=", ignored, listLine)) return;

        trap.checkpoint = 10;
        // The choices on the window are those of the request.
        Settings current = context.settings;
        current.choices.today = request.latestQuotes;
        current.choices.completeList = request.bList;
        SettingsWriteState state{current, true, CounterTimeText(context.now()), context.window.minimised};

        for (const SettingsKey& key : SettingsKeys()) {
            if (!(key.writers & kSavedAtExit)) continue;
            const std::string line = fmt::format("{}={}", key.name, SettingsKeyValue(key, state));
            std::size_t index = 0;
            if (ReadSettings(lines, key.name, "=", ignored, index))
                lines[index] = line;
            else if (key.writers & kAddedAtExit)
                lines.push_back(line);
        }

        trap.checkpoint = 15;
        std::erase_if(lines, [](const std::string& line) { return line.empty(); });
        WriteTextFile(context.folders.sSettingsPath, WriteMode::Output, JoinCrLf(lines), context.errors,
                      {.ownerOnly = true});
    });
}

}  // namespace tv
