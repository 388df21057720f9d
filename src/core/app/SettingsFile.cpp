/*
 * Loads the program's key=value settings file into Settings and the DownloadRequest, and writes it
 * back. ReadAndCorrectSettings calls ReadSettingsFile, which runs ReadSequence. A usable file is
 * parsed by ApplySettingsLines through KeyReader. A file that is unreadable or has no line end is
 * renamed aside by MoveAside, and a fresh file from ComposeDefaultSettings is written and applied
 * again. SaveDownloadChoices later rewrites only the download choices, counters and window
 * position inside the existing file, and leaves files it does not recognise untouched.
 */
#include "app/SettingsFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "app/SettingsValues.h"
#include "download/UsageCounters.h"
#include "app/TextFile.h"
#include "app/TextLines.h"
#include "i18n/Language.h"

namespace tv {
namespace fs = std::filesystem;

namespace {

// Read limit passed to ReadFileFromDisk for the settings file: 1 << 20 is 1048576.
constexpr std::size_t kSettingsReadLimit = 1 << 20;
// Index into LanguageTable, shown after reading when ReadStorageSettings reported a correction.
constexpr int kLineInvalidSettings = 33;
// Index into LanguageTable, shown when the default settings file could not be written.
constexpr int kLineWritingFailed = 66;
// Index into LanguageTable, shown after the default file was written, just before the settings
// dialog opens.
constexpr int kLineDefaultsActivated = 67;

// Reads keys from the settings lines into the settings. A value the
// conversion cannot read is reported with its key and the key keeps its
// previous value; the keys after it are still read.
class KeyReader {
public:
    // Holds references only, so the lines and the sink must outlive the reader.
    KeyReader(const std::vector<std::string>& lines, ErrorSink& errors) : lines_(lines), errors_(errors) {}

    // nullopt means ReadSettings did not find the key; a present key with an empty value gives an
    // empty string.
    std::optional<std::string> Text(std::string_view key) const {
        std::string value;
        if (!ReadSettings(lines_, key, value)) return std::nullopt;
        return value;
    }

    // A missing key takes whenMissing; a present key is copied as read, even when empty.
    void String(std::string_view key, std::string& target, std::string_view whenMissing) const {
        target = Text(key).value_or(std::string(whenMissing));
    }

    // Missing key: with whenMissing empty the target keeps its value, as for DLlistFN and "All in
    // one file". A value TextToBool cannot read raises AppError 13 inside GuardedVoid, which
    // reports it; the target is left unchanged and reading goes on.
    void Bool(std::string_view key, bool& target, std::optional<bool> whenMissing) const {
        const auto text = Text(key);
        if (!text) {
            if (whenMissing) target = *whenMissing;
            return;
        }
        if (const auto value = TextToBool(*text)) {
            target = *value;
            return;
        }
        Trap trap{"frmTallyvane.ReadSettings"};
        trap.details = fmt::format("{}={}", key, *text);
        GuardedVoid(errors_, trap, [&] {
            throw AppError(13, fmt::format("Type mismatch: the setting \"{}\" is not True or False", key));
        });
    }

    // Never reports: NumericPrefixLong turns any present text into a number, and only a missing
    // key uses whenMissing.
    void Number(std::string_view key, long& target, long whenMissing) const {
        const auto text = Text(key);
        target = text ? NumericPrefixLong(*text) : whenMissing;
    }

private:
    const std::vector<std::string>& lines_;
    ErrorSink& errors_;
};

// Only the exact texts "1" and "True" count; a missing key, "0", "False" or "true" all give false.
bool IsLatestOrWhole(const std::optional<std::string>& text) { return text && (*text == "1" || *text == "True"); }

// Exactly one flag is set for a known name; an unknown name clears all of them, and bMktWatch is
// always cleared.
void SelectSource(DownloadRequest& request, std::string_view name) {
    request.bTiingo = name == "Tiingo";
    request.bMktData = name == "MarketData";
    request.bAV = name == "AlphaV";
    request.bMktStack = name == "MarketStack";
    request.bEodHd = name == "EodHd";
    request.bMktWatch = false;
}

// With no flag set, for instance after an unknown DlSource, the name written back is "AlphaV".
std::string SourceName(const DownloadRequest& request) {
    if (request.bTiingo) return "Tiingo";
    if (request.bMktData) return "MarketData";
    if (request.bMktStack) return "MarketStack";
    if (request.bEodHd) return "EodHd";
    return "AlphaV";
}

// Runs the key readers in the order the program has always used.
void ApplySettingsLines(const std::vector<std::string>& lines, SettingsContext& context, bool& corrected) {
    Settings& s = context.settings;
    DownloadRequest& request = context.request;
    // KeyReader reports unreadable booleans to context.errors and carries on, so one bad line
    // never stops the rest.
    const KeyReader keys(lines, context.errors);

    // Taal is read first; when it is missing the language comes from the environment.
    if (auto taal = keys.Text("Taal"))
        s.strTaal = *taal;
    else
        s.strTaal = DefaultLanguage(context.environment);

    // ReadStorageSettings may set corrected, which later makes ReadAndCorrectSettings show a
    // message and open the dialog.
    ReadStorageSettings(lines, context.folders, s, corrected, context.errors);

    keys.String("Output-formaat", s.strOutputFormat, kDefaultOutputFormat);
    keys.String("Datum-formaat", s.strOutputDateFormat, "MM/DD/YY");
    keys.String("Scheiding", s.strDelimiter, ",");
    if (s.strDelimiter == "tab") s.strDelimiter = "\t";
    // Decimaal gives the first guess; TA-program below can override it.
    s.bDecimalDot = keys.Text("Decimaal").value_or(".") == ".";

    const auto taProgram = keys.Text("TA-program");
    s.strTaProgram = taProgram.value_or("");
    // No TA-program line forces a decimal dot whatever Decimaal says; "Excel ; ," forces a comma
    // and "Excel , ." a dot. Any other program keeps the Decimaal value.
    if (!taProgram)
        s.bDecimalDot = true;
    else if (*taProgram == "Excel ; ,")
        s.bDecimalDot = false;
    else if (*taProgram == "Excel , .")
        s.bDecimalDot = true;

    keys.String("Landcode", s.strLandCode, "0");
    std::string list = std::string(TrimBlanks(keys.Text("Last used list").value_or("0")));
    // Blank or negative values fall back to list "0"; for example " -2" becomes "0", while "3abc"
    // is kept as read.
    if (list.empty() || NumericPrefixLong(list) < 0) list = "0";
    s.choices.lastUsedList = list;

    keys.String("Username", s.strUsername, "");
    keys.String("Password", s.strPassword, "");

    keys.Bool("Automatic file name", s.bAutomaticFileName, true);
    keys.String("Fixed file name", s.strFixedFilename, "");
    keys.String("File extension", s.strFileExtension, "csv");
    keys.Bool("CodeFN", s.bCodeFN, true);
    keys.Bool("NameFN", s.bNameFN, true);
    keys.Bool("DateFN", s.bDateFN, true);
    keys.Bool("DLlistFN", s.bDLlistFN, std::nullopt);
    keys.Bool("OneFilePerStock", s.bOneFilePerStock, true);
    keys.Bool("All in one file", s.bAllInOne, std::nullopt);
    keys.Bool("Overwrite", s.bOverWriteFiles, false);
    keys.Bool("LastDownload", s.bRememberDownloadSettings, true);

    // Today and the two request flags are kept opposite: latest quotes means not historical.
    s.choices.today = IsLatestOrWhole(keys.Text("Today"));
    request.bVandaag = s.choices.today;
    request.bHist = !s.choices.today;

    keys.Number("DayStart", s.choices.dayStart, 0);
    keys.Number("MonthStart", s.choices.monthStart, 0);
    keys.Number("YearStart", s.choices.yearStart, 0);
    keys.Number("DayEnd", s.choices.dayEnd, 0);
    keys.Number("MonthEnd", s.choices.monthEnd, 0);
    keys.Number("YearEnd", s.choices.yearEnd, 0);

    const auto complete = keys.Text("CompleteList");
    // A missing CompleteList means the complete list; a present one must be "1" or "True".
    s.choices.completeList = !complete || IsLatestOrWhole(complete);
    request.bList = s.choices.completeList;
    keys.Number("Fund", s.choices.fund, 0);

    keys.Bool("Ascending dates", s.bAscendingDates, false);
    keys.Bool("AddHeader", s.bAddHeader, false);
    keys.String("Header", s.strHeaderText, "Add header, separated by commas");
    keys.Bool("Append files", s.bAppendFiles, false);
    keys.Bool("Fixed download time", s.bFixedDLtime, false);
    keys.String("Fixed time", s.sDLtime, "23,30");
    keys.Bool("Auto start", s.bAutoStart, false);
    keys.Bool("Auto shut down", s.bShutSystemDown, false);
    keys.Bool("Show notifications", s.bShowNotif, true);
    keys.Bool("No quotes found", s.bShowNoQuotes, false);
    keys.Bool("Check for updates", s.bCheckForUpdates, true);
    keys.Bool("RawData", s.bSaveRawData, false);

    keys.String("Alpha Vantage API Key", s.sAvAPIkey, "");
    keys.String("Tiingo API key", s.sTiingoAPIkey, "");
    keys.String("Market Data API key", s.sMktDataAPIkey, "");
    keys.String("Market Stack API key", s.sMktStackAPIkey, "");
    keys.String("EODHD API key", s.sEodHdAPIkey, "");

    keys.Number("Alpha Vantage Rate Limit", s.lAlphaVantageRateLimit, 25);
    keys.Number("Tiingo Hour Limit", s.lTiingoHourLimit, 50);
    keys.Number("Tiingo Day Limit", s.lTiingoDayLimit, 1000);
    keys.Number("Market Data Rate Limit", s.lMarketDataRateLimit, 0);
    keys.Number("EODHD Rate Limit", s.lEodHdRateLimit, 20);
    keys.Number("Parallel downloads", s.iParallelDownloads, 4);
    // The stored value is clamped after reading, so 40 becomes 16 and 0 becomes 1; each time-out
    // below is clamped the same way.
    s.iParallelDownloads = std::clamp(s.iParallelDownloads, 1L, 16L);
    keys.Number("Connect time-out", s.lConnectTimeOut, 15);
    s.lConnectTimeOut = std::clamp(s.lConnectTimeOut, 1L, 300L);
    keys.Number("Low speed time-out", s.lLowSpeedTimeOut, 30);
    s.lLowSpeedTimeOut = std::clamp(s.lLowSpeedTimeOut, 1L, 600L);
    keys.Number("Request time-out", s.lRequestTimeOut, 300);
    s.lRequestTimeOut = std::clamp(s.lRequestTimeOut, 1L, 86400L);

    const auto stackUsed = keys.Text("Market Stack Used");
    // A missing key gives "100", an empty value or "0" gives "0", and any other text is kept as it
    // stands.
    s.sMktStackRemaining = !stackUsed ? "100" : (stackUsed->empty() || *stackUsed == "0") ? "0" : *stackUsed;
    keys.Number("EODHD Used", s.iEodHdCount, 0);
    keys.Number("Tiingo Counter", s.iTiingoCount, 0);
    keys.String("Tiingo Time Counter", s.sTiingoTimeCounter, "");
    {
        // A Tiingo count saved more than an hour ago no longer counts.
        Trap trap{"frmTallyvane.ReadSettings"};
        trap.details = "Tiingo Time Counter=" + s.sTiingoTimeCounter;
        // TiingoCounterExpired is given the stored stamp and the current time. If it throws,
        // Guarded yields false and the count is kept.
        if (Guarded(context.errors, trap, false, [&] { return TiingoCounterExpired(s.sTiingoTimeCounter, context.now()); }))
            s.iTiingoCount = 0;
    }

    const auto paid = keys.Text("Alpha Vantage Paid");
    // True only for a non-empty value that TextToBool reads as true; unreadable text counts as
    // unpaid and is not reported.
    s.bAlphaVpaid = paid && !paid->empty() && TextToBool(*paid).value_or(false);

    keys.String("DlSource", s.sDlSource, "Tiingo");
    // The request flags follow the stored source name; see SelectSource for unknown names.
    SelectSource(request, s.sDlSource);

    keys.String("Market Data Credits", s.sMktDataRateLimitRemaining, "100");
    keys.String("WindowX-pos", s.sWindowX, "");
    keys.String("WindowY-pos", s.sWindowY, "");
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
        // fs::exists with an error code does not throw, so a failed check ends the loop and the
        // rename is tried.
        for (int n = 2; fs::exists(target, ignored); ++n) target = fmt::format("{}-{}", base, n);
        fs::rename(path, target);
        return target;
    });
}

// Only "Nederlands" gets the Dutch text; every other language gets English.
std::string MovedAsideMessage(const std::string& language, const std::string& where) {
    if (language == "Nederlands")
        return fmt::format("Het instellingenbestand kon niet gelezen worden. Het is verplaatst naar {}; de "
                           "standaardinstellingen zijn geactiveerd.",
                           where);
    return fmt::format("The settings file could not be read. It has been moved to {}; the default settings are "
                       "activated.",
                       where);
}

// Applied in memory after the defaults are written, so the file keeps its default dates. dayEnd is
// the day of the month before today, and dayStart is five days earlier but not below 0: on day 3,
// dayEnd 2 and dayStart 0.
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
    std::error_code ignored;
    // Existence is checked apart from the read, because a file that exists but cannot be read must
    // still be moved aside.
    const bool exists = fs::exists(path, ignored);
    const bool read = ReadFileFromDisk(path, text, context.errors, false, kSettingsReadLimit);
    // A file without any line end is not treated as a settings file, even when it holds a single
    // key.
    const bool hasLineEnd = text.find_first_of("\r\n") != std::string::npos;

    // Only this path can set outcome.corrected; the default paths pass a local flag that is
    // ignored.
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
            // Defaults built from the current settings are applied without writing, and no message
            // is shown.
            const auto lines = SettingsLines(ComposeDefaultSettings(context.settings, context.window));
            ApplySettingsLines(lines, context, corrected);
            return outcome;
        }
    }
    // The default language is set before the messages, so MovedAsideMessage and LanguageTable use
    // it.
    context.settings.strTaal = DefaultLanguage(context.environment);
    // WriteDefaultSettings also applies the defaults in memory, even when the write fails.
    outcome.defaultsWritten = WriteDefaultSettings(context);
    const LanguageTable texts(context.settings.strTaal);
    if (!outcome.movedAsideTo.empty())
        context.ui.ShowMessage(MovedAsideMessage(context.settings.strTaal, outcome.movedAsideTo));
    if (outcome.defaultsWritten) {
        context.ui.ShowMessage(texts.Line(kLineDefaultsActivated));
        // The dialog opens only after a successful write, so the new file can be edited at once.
        context.ui.OpenSettingsDialog();
    } else {
        context.ui.ShowMessage(texts.Line(kLineWritingFailed));
    }
    ResetRememberedDates(context.settings, context.now());
    return outcome;
}

}  // namespace

// A non-negative value gets a leading space and a negative one does not: 560 gives " 560", -12
// gives "-12".
std::string NumberText(long value) { return value >= 0 ? fmt::format(" {}", value) : fmt::format("{}", value); }

std::vector<std::string> SettingsLines(const std::string& text) { return SplitLines(text); }

// Centres the window: screen 1920 and window 800 give left (1920 - 800) / 2 = 560, written as
// "WindowX-pos= 560". The lines are joined with kCrLf and no line end follows the last, which
// still leaves the line ends ReadSequence looks for.
std::string ComposeDefaultSettings(const Settings& settings, const WindowPlacement& window) {
    const long left = (window.screenWidth - window.windowWidth) / 2;
    const long top = (window.screenHeight - window.windowHeight) / 2;
    const std::string lines[] = {
        "OpslagPad=" + settings.strOpslagPad,
        "TempPad=" + settings.strTempPad,
        std::string("Output-formaat=") + kDefaultOutputFormat,
        "Datum-formaat=MM/DD/YY",
        "Scheiding=,",
        "Taal=" + settings.strTaal,
        "TA-program=MetaStock ASCII 8 columns",
        "Landcode=0",
        "Last used list=0",
        "Username=",
        "Password=",
        "Automatic file name=True",
        "Fixed file name=",
        "OneFilePerStock=False",
        "Grouping=1",
        "Overwrite=0",
        "LastDownload=1",
        "Today=False",
        "DayStart=1",
        "MonthStart=1",
        "YearStart=18",
        "DayEnd=1",
        "MonthEnd=1",
        "YearEnd= 18",
        "CompleteList=True",
        "Fund=0",
        "Ascending dates=0",
        "AddHeader=0",
        "Header=Add header, separated by commas",
        "Append files=0",
        "File extension=csv",
        "Fixed download time=0",
        "Fixed time=22,45",
        "Auto start=0",
        "Auto shut down=0",
        "Show notifications=1",
        "No quotes found=0",
        "CodeFN=1",
        "NameFN=1",
        "DateFN=1",
        "Decimaal=.",
        "DlSource=Tiingo",
        "Alpha Vantage API Key=",
        "Tiingo API key=",
        "Market Data API key=",
        "Market Stack API key=",
        "Tiingo Hour Limit=50",
        "Tiingo Day Limit=1000",
        "Tiingo Time Counter=",
        "Tiingo Counter=0",
        "Alpha Vantage Rate Limit=25",
        "Alpha Vantage Paid=False",
        "Market Data Rate Limit=100",
        "Market Data Credits=100",
        "Market Stack Used=0",
        "WindowX-pos=" + NumberText(left),
        "WindowY-pos=" + NumberText(top),
    };
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) text += kCrLf;
        text += line;
    }
    return text;
}

// Order matters: the temp folder and storage folder are set in Settings before
// ComposeDefaultSettings copies their paths into the text.
bool WriteDefaultSettings(SettingsContext& context) {
    Settings& s = context.settings;
    EnsureTempFolder(context.folders, s, context.errors);
    s.strTaal = DefaultLanguage(context.environment);
    s.strOpslagPad = DefaultStorageFolder(context.folders);
    EnsureFolder(s.strOpslagPad, context.errors);

    const std::string text = ComposeDefaultSettings(s, context.window);
    // WriteMode::Output with ownerOnly is the mode used for every write of this file in this code.
    const bool written = WriteTextFile(context.folders.sSettingsPath, WriteMode::Output, text, context.errors,
                                       {.ownerOnly = true});
    // The defaults are in force whether or not the file could be written.
    bool corrected = false;
    ApplySettingsLines(SettingsLines(text), context, corrected);
    // These override what ApplySettingsLines derived from the default Today and CompleteList
    // lines, setting historical quotes for the complete list.
    context.request.bHist = true;
    context.request.bVandaag = false;
    context.request.bList = true;
    return written;
}

// Catches everything, so callers never see an exception; anything other than std::out_of_range is
// only reported and gives an empty outcome.
SettingsReadOutcome ReadSettingsFile(SettingsContext& context) {
    try {
        return ReadSequence(context);
    } catch (const std::out_of_range&) {
        // An index fault while reading: keep the file aside and start again with defaults.
        Trap trap{"frmTallyvane.ReadSettings"};
        ReportCurrentException(context.errors, trap);
        SettingsReadOutcome outcome;
        outcome.movedAsideTo = MoveAside(context.folders.sSettingsPath, context.now(), context.errors);
        // If the faulty file cannot be moved, nothing is written over it and the outcome only
        // reports failure.
        if (outcome.movedAsideTo.empty()) return outcome;
        context.ui.ShowMessage(MovedAsideMessage(context.settings.strTaal, outcome.movedAsideTo));
        // The path is now free, so this run writes and applies the defaults; only its
        // defaultsWritten is kept, next to the movedAsideTo of this first pass.
        const SettingsReadOutcome again = ReadSequence(context);
        outcome.defaultsWritten = again.defaultsWritten;
        return outcome;
    } catch (...) {
        Trap trap{"frmTallyvane.ReadSettings"};
        ReportCurrentException(context.errors, trap);
        return {};
    }
}

// corrected is only ever set when a file was parsed, so the warning never follows a defaults
// write.
SettingsReadOutcome ReadAndCorrectSettings(SettingsContext& context) {
    SettingsReadOutcome outcome = ReadSettingsFile(context);
    if (outcome.corrected) {
        context.ui.ShowMessage(LanguageTable(context.settings.strTaal).Line(kLineInvalidSettings));
        context.ui.OpenSettingsDialog();
    }
    return outcome;
}

void SaveDownloadChoices(SettingsContext& context) {
    const Settings& s = context.settings;
    const DownloadRequest& request = context.request;
    // Nothing is saved when remembering is off or the run came from the command line.
    if (!s.bRememberDownloadSettings || request.bCmdLine) return;

    Trap trap{"frmTallyvane.SaveDownloadChoices"};
    GuardedVoid(context.errors, trap, [&] {
        std::string text;
        if (!ReadFileFromDisk(context.folders.sSettingsPath, text, context.errors, false, kSettingsReadLimit)) return;
        trap.checkpoint = 5;
        std::vector<std::string> lines = SettingsLines(text);
        // A file shorter than the position of "Last used list" was not written by
        // the program; leave it as it is.
        if (lines.size() < 9) return;

        // A key that is missing from the file text gets its placeholder line appended, so the loop
        // below can replace it. The search covers the whole text, so a key that only appears
        // inside some value counts as present.
        const char* placeholders[] = {"DlSource=Tiingo",     "Market Data Credits=100", "Tiingo Counter=0",
                                      "Tiingo Time Counter=0", "Market Stack Used=100",  "EODHD Used=20",
                                      "Check for updates=1", "WindowX-pos=100",        "WindowY-pos=100"};
        for (const char* placeholder : placeholders) {
            const std::string_view key = std::string_view(placeholder).substr(0, std::string_view(placeholder).find('='));
            if (text.find(key) == std::string::npos) lines.emplace_back(placeholder);
        }

        trap.checkpoint = 10;
        const auto lower = [](std::string value) {
            for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return value;
        };
        const std::string stamp = CounterTimeText(context.now());
        // The value after the header name when it is still a whole header line.
        std::string credits = s.sMktDataRateLimitRemaining;
        // Keeps what follows the first colon: "Credits: 87" gives " 87".
        if (const auto colon = credits.find(':'); colon != std::string::npos) credits = credits.substr(colon + 1);
        const bool minimised = context.window.minimised;
        // A minimised window or an empty stored position is saved as "100".
        const auto position = [&](const std::string& stored) {
            return (minimised || stored.empty()) ? std::string("100") : stored;
        };

        // The exact-key branch and the substring branch below are independent, so one line may be
        // touched by either.
        bool listLineFound = false;
        for (auto& line : lines) {
            const auto equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string key = line.substr(0, equals);
            // The download choices, by exact key.
            if (key == "Last used list") { line = key + "=" + s.choices.lastUsedList; listLineFound = true; }
            else if (key == "Today") line = key + "=" + (request.bVandaag ? "1" : "0");
            else if (key == "CompleteList") line = key + "=" + (request.bList ? "1" : "0");
            else if (key == "DayStart") line = fmt::format("{}={}", key, s.choices.dayStart);
            else if (key == "MonthStart") line = fmt::format("{}={}", key, s.choices.monthStart);
            else if (key == "YearStart") line = fmt::format("{}={}", key, s.choices.yearStart);
            else if (key == "DayEnd") line = fmt::format("{}={}", key, s.choices.dayEnd);
            else if (key == "MonthEnd") line = fmt::format("{}={}", key, s.choices.monthEnd);
            else if (key == "YearEnd") line = fmt::format("{}={}", key, s.choices.yearEnd);
            else if (key == "Fund") line = fmt::format("{}={}", key, s.choices.fund);
            // The counters and the rest, by the key only: a value that happens to
            // hold one of these words (a header text, a file name) stays as it is.
            const std::string lowerKey = lower(key);
            // These keys are matched as substrings of the key; for example "Tiingo Time Counter"
            // does not contain "tiingo counter", so it reaches its own branch. The Tiingo count is
            // saved as 0 with the current time as its stamp.
            if (key.find("DlSource") != std::string::npos) line = "DlSource=" + SourceName(request);
            else if (key.find("Market Data Credits") != std::string::npos) line = "Market Data Credits=" + credits;
            else if (lowerKey.find("tiingo counter") != std::string::npos) line = "Tiingo Counter=0";
            else if (lowerKey.find("tiingo time counter") != std::string::npos) line = "Tiingo Time Counter=" + stamp;
            else if (lowerKey.find("market stack used") != std::string::npos) line = "Market Stack Used=" + s.sMktStackRemaining;
            else if (lowerKey.find("eodhd used") != std::string::npos) line = fmt::format("EODHD Used={}", s.iEodHdCount);
            else if (lowerKey.find("check for updates") != std::string::npos)
                line = std::string("Check for updates=") + (s.bCheckForUpdates ? "True" : "False");
            else if (lowerKey.find("windowx-pos") != std::string::npos) line = "WindowX-pos=" + position(s.sWindowX);
            else if (lowerKey.find("windowy-pos") != std::string::npos) line = "WindowY-pos=" + position(s.sWindowY);
        }
        // Without its "Last used list" line the file was not written by the program.
        if (!listLineFound) return;

        // Empty lines are dropped on rewrite, so blank lines in the file do not survive a save.
        trap.checkpoint = 15;
        std::vector<std::string> kept;
        kept.reserve(lines.size());
        for (auto& line : lines)
            if (!line.empty()) kept.push_back(std::move(line));
        WriteTextFile(context.folders.sSettingsPath, WriteMode::Output, JoinCrLf(kept), context.errors,
                      {.ownerOnly = true});
    });
}

}  // namespace tv
