/*
 * Keeps the one ordered table of settings.ini keys and the rules that turn each key's text into a
 * Settings field and back. Three fixed arrays of the program's own keys are joined once with the
 * services' account and counter rows into a static vector, which SettingsKeys returns and
 * FindSettingsKey searches by name. ReadSettingsKey gives a row's own read rule precedence and
 * otherwise reads by kind, reporting an unusable Boolean or an overflowing number through the
 * ErrorSink and carrying on. SettingsKeyValue picks a row's write rule or field accessor and
 * strips control characters, while DefaultSettingsLines builds a fresh file's lines from its own
 * fixed list.
 */
#include "model/SettingsKeys.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/Numbers.h"
#include "base/SettingsValues.h"
#include "base/TextLines.h"
#include "model/ServiceSettingsKeys.h"
#include "i18n/Language.h"

namespace tv {
namespace {

// Error number raised with the type-mismatch description when a Boolean key holds text that
// TextToBool cannot read.
constexpr int kErrorTypeMismatch = 13;
// Error number raised with the overflow description when a number key's leading number does not
// fit in a long.
constexpr int kErrorOverflow = 6;
// Label that every report from this reader carries in its Trap.
constexpr const char* kReaderLabel = "frmTallyvane.ReadSettings";

// Reports a value the program cannot use; the reader then carries on.
void ReportBadValue(ErrorSink& errors, std::string_view key, std::string_view value, int number,
                    const std::string& description) {
    // The error is thrown inside GuardedVoid so that it reaches errors by the guarded path, with
    // details such as "Fund=abc"; nothing escapes this function, so the reading loop goes on with
    // the next key.
    Trap trap{kReaderLabel};
    trap.details = fmt::format("{}={}", key, value);
    GuardedVoid(errors, trap, [&] { throw AppError(number, description); });
}

// TrueFalse gives "True"/"False"; the default OneZero style gives "1"/"0", the form the check
// boxes use.
std::string BoolValue(bool value, BoolText style) {
    if (style == BoolText::TrueFalse) return value ? "True" : "False";
    return value ? "1" : "0";
}

// "1" or "True" choose latest quotes or the whole list; anything else not.
bool IsOneOrTrue(const std::optional<std::string>& value) { return value && (*value == "1" || *value == "True"); }

// The Settings of a fresh file: the default of a number that does not fit.
const Settings& FreshSettings() {
    // Built once, on the first call, from Settings' default member values; ReadNumber takes single
    // fields of it through the shared accessors.
    static const Settings fresh;
    return fresh;
}

std::string WindowPosition(const SettingsWriteState& state, const std::string& stored) {
    // Only the save at exit substitutes: a minimised window or an empty stored text writes "100",
    // so the next start has a position; a full write passes the stored text on unchanged, even
    // when it is empty.
    if (state.atExit && (state.minimised || stored.empty())) return "100";
    return stored;
}

// --- special keys -----------------------------------------------------------

void ReadStorageFolderKey(const std::optional<std::string>& value, SettingsReadState& state) {
    // The folder reader receives state.corrected so that it can record that a stored folder was
    // replaced by its default.
    ReadStorageFolder(value, state.folders, state.settings, state.corrected, state.errors);
}

void ReadTemporaryFolderKey(const std::optional<std::string>& value, SettingsReadState& state) {
    ReadTempFolder(value, state.folders, state.settings, state.errors);
}

void ReadDelimiterKey(const std::optional<std::string>& value, SettingsReadState& state) {
    // A missing key means a comma. The word "tab" stands for a tab because SettingsKeyValue strips
    // control characters, so a literal tab could not survive a write; "tab" reads as "\t" and
    // WriteDelimiterKey turns it back into the word.
    const std::string text = value.value_or(",");
    state.settings.strDelimiter = text == "tab" ? "\t" : text;
}

std::string WriteDelimiterKey(const SettingsWriteState& state) {
    return state.settings.strDelimiter == "\t" ? "tab" : state.settings.strDelimiter;
}

void ReadLanguageKey(const std::optional<std::string>& value, SettingsReadState& state) {
    // A present value is kept even when it is empty; only an absent key asks the environment for
    // the default language.
    state.settings.language = value ? *value : DefaultLanguage(state.environment);
}

void ReadLastUsedList(const std::optional<std::string>& value, SettingsReadState& state) {
    // An absent key reads as "0". Blanks are trimmed and the leading number is rounded to a long,
    // so "7abc" gives "7" and " -3 " gives "0" after the clamp below; a number too large for a
    // long is reported and the list falls back to "0".
    const std::string stored = value.value_or("0");
    const std::string_view text = TrimBlanks(stored);
    const auto index = RoundedToLong(LeadingNumberValue(text));
    if (!index) {
        ReportBadValue(state.errors, "Last used list", text, kErrorOverflow,
                       "Overflow: the list number in the settings is too large");
        state.settings.choices.lastUsedList = std::string("0");
        return;
    }
    // Negative numbers become 0; the field holds the number as text.
    state.settings.choices.lastUsedList = fmt::format("{}", std::max(0L, *index));
}

void ReadToday(const std::optional<std::string>& value, SettingsReadState& state) {
    // Anything but exactly "1" or "True", including an absent key, "true" or "0", leaves Today
    // off.
    state.settings.choices.today = IsOneOrTrue(value);
}

void ReadCompleteList(const std::optional<std::string>& value, SettingsReadState& state) {
    // Unlike Today, an absent key turns the whole list on; a present key is on only for "1" or
    // "True".
    state.settings.choices.completeList = !value || IsOneOrTrue(value);
}

void ReadDecimaal(const std::optional<std::string>& value, SettingsReadState& state) {
    // An absent key and exactly "." mean a decimal point; "," or any other text means a decimal
    // comma.
    state.settings.bDecimalDot = value.value_or(".") == ".";
}

}  // namespace

// The exit save stamps the time of that save.
std::string WriteCountersSavedAt(const SettingsWriteState& state) {
    // A full write repeats the stamp already held in the settings.
    return state.atExit ? state.counterTime : state.settings.countersSavedAt;
}

namespace {

std::string WriteWindowX(const SettingsWriteState& state) { return WindowPosition(state, state.settings.sWindowX); }
std::string WriteWindowY(const SettingsWriteState& state) { return WindowPosition(state, state.settings.sWindowY); }

// --- the table ----------------------------------------------------------------

#define TV_TEXT(field) [](Settings& s) -> std::string& { return s.field; }
// Like TV_TEXT, these expand to capture-less lambdas, which convert to the plain function pointers
// a SettingsKey row holds.
#define TV_FLAG(field) [](Settings& s) -> bool& { return s.field; }
#define TV_NUMBER(field) [](Settings& s) -> long& { return s.field; }

// Shorthands for the writer bits of a row: dialog-owned keys are written from the settings by the
// full writer, exit keys have their line updated by the save at exit.
constexpr unsigned kDialog = kOwnedByDialog;
constexpr unsigned kExitOnly = kSavedAtExit;
constexpr unsigned kDialogAndExit = kOwnedByDialog | kSavedAtExit;
// Updated and, when absent, added by the save at exit; without kOwnedByDialog the full writer
// copies the file's own line.
constexpr unsigned kProgramKeeps = kSavedAtExit | kAddedAtExit;

// The program's own keys, in three runs: the services' keys of their
// accounts stand between the first and the second, their counters between
// the second and the third (model/ServiceSettingsKeys.h).
const SettingsKey kKeysBeforeAccounts[] = {
    {.name = "OpslagPad",
     .kind = SettingKind::Special,
     .writers = kDialog,
     .text = TV_TEXT(storageFolder),
     .read = ReadStorageFolderKey},
    {.name = "TempPad",
     .kind = SettingKind::Special,
     .writers = kDialog,
     .text = TV_TEXT(temporaryFolder),
     .read = ReadTemporaryFolderKey},
    {.name = "Output-formaat",
     .kind = SettingKind::Text,
     .writers = kDialog,
     .text = TV_TEXT(strOutputFormat),
     .whenMissing = kDefaultOutputFormat},
    {.name = "Datum-formaat",
     .kind = SettingKind::Text,
     .writers = kDialog,
     .text = TV_TEXT(strOutputDateFormat),
     .whenMissing = "MM/DD/YY"},
    {.name = "Scheiding",
     .kind = SettingKind::Special,
     .writers = kDialog,
     .read = ReadDelimiterKey,
     .write = WriteDelimiterKey},
    {.name = "Taal",
     .kind = SettingKind::Special,
     .writers = kDialog,
     .text = TV_TEXT(language),
     .read = ReadLanguageKey},
    // Missing: no preset, which also means a decimal point (see ApplyDecimalRule).
    {.name = "TA-program", .kind = SettingKind::Text, .writers = kDialog, .text = TV_TEXT(strTaProgram)},
    {.name = "Landcode",
     .kind = SettingKind::Text,
     .writers = kDialog,
     .text = TV_TEXT(removeCodeExtension),
     .whenMissing = "0"},
    {.name = "Last used list",
     .kind = SettingKind::Special,
     .writers = kDialogAndExit,
     .text = TV_TEXT(choices.lastUsedList),
     .read = ReadLastUsedList},
    {.name = "Username", .kind = SettingKind::Text, .writers = kDialog, .text = TV_TEXT(strUsername)},
    {.name = "Password", .kind = SettingKind::Text, .writers = kDialog, .text = TV_TEXT(strPassword)},
    {.name = "Automatic file name",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bAutomaticFileName),
     .whenMissing = "True"},
    {.name = "Fixed file name", .kind = SettingKind::Text, .writers = kDialog, .text = TV_TEXT(strFixedFilename)},
    {.name = "OneFilePerStock",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bOneFilePerStock),
     .whenMissing = "True"},
    {.name = "Overwrite",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bOverWriteFiles),
     .whenMissing = "False"},
    {.name = "LastDownload",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bRememberDownloadSettings),
     .whenMissing = "True"},
    {.name = "Today",
     .kind = SettingKind::Special,
     .writers = kDialogAndExit,
     .flag = TV_FLAG(choices.today),
     .downloadChoice = true,
     .read = ReadToday},
    {.name = "DayStart",
     .kind = SettingKind::Number,
     .writers = kDialogAndExit,
     .number = TV_NUMBER(choices.dayStart),
     .whenMissing = "0",
     .downloadChoice = true},
    {.name = "MonthStart",
     .kind = SettingKind::Number,
     .writers = kDialogAndExit,
     .number = TV_NUMBER(choices.monthStart),
     .whenMissing = "0",
     .downloadChoice = true},
    {.name = "YearStart",
     .kind = SettingKind::Number,
     .writers = kDialogAndExit,
     .number = TV_NUMBER(choices.yearStart),
     .whenMissing = "0",
     .downloadChoice = true},
    {.name = "DayEnd",
     .kind = SettingKind::Number,
     .writers = kDialogAndExit,
     .number = TV_NUMBER(choices.dayEnd),
     .whenMissing = "0",
     .downloadChoice = true},
    {.name = "MonthEnd",
     .kind = SettingKind::Number,
     .writers = kDialogAndExit,
     .number = TV_NUMBER(choices.monthEnd),
     .whenMissing = "0",
     .downloadChoice = true},
    {.name = "YearEnd",
     .kind = SettingKind::Number,
     .writers = kDialogAndExit,
     .number = TV_NUMBER(choices.yearEnd),
     .whenMissing = "0",
     .downloadChoice = true},
    {.name = "CompleteList",
     .kind = SettingKind::Special,
     .writers = kDialogAndExit,
     .flag = TV_FLAG(choices.completeList),
     .downloadChoice = true,
     .read = ReadCompleteList},
    {.name = "Fund",
     .kind = SettingKind::Number,
     .writers = kDialogAndExit,
     .number = TV_NUMBER(choices.fund),
     .whenMissing = "0",
     .downloadChoice = true},
    // Added later: a file without it fetches whole histories, as before.
    {.name = "Only new days",
     .kind = SettingKind::Bool,
     .writers = kDialogAndExit | kAddedAtExit,
     .flag = TV_FLAG(choices.onlyNewDays),
     .whenMissing = "0",
     .downloadChoice = true},
    {.name = "Ascending dates",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bAscendingDates),
     .whenMissing = "False"},
    {.name = "AddHeader",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bAddHeader),
     .whenMissing = "False"},
    {.name = "Header",
     .kind = SettingKind::Text,
     .writers = kDialog,
     .text = TV_TEXT(strHeaderText),
     .whenMissing = "Add header, separated by commas"},
    {.name = "Append files",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bAppendFiles),
     .whenMissing = "False"},
    {.name = "File extension",
     .kind = SettingKind::Text,
     .writers = kDialog,
     .text = TV_TEXT(strFileExtension),
     .whenMissing = "csv"},
    {.name = "Fixed download time",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bFixedDLtime),
     .whenMissing = "False"},
    {.name = "Fixed time",
     .kind = SettingKind::Text,
     .writers = kDialog,
     .text = TV_TEXT(sDLtime),
     .whenMissing = "23,30"},
    {.name = "Auto start",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bAutoStart),
     .whenMissing = "False"},
    {.name = "Auto shut down",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bShutSystemDown),
     .whenMissing = "False"},
    {.name = "Show notifications",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bShowNotif),
     .whenMissing = "True"},
    {.name = "No quotes found",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bShowNoQuotes),
     .whenMissing = "False"},
    {.name = "CodeFN", .kind = SettingKind::Bool, .writers = kDialog, .flag = TV_FLAG(bCodeFN), .whenMissing = "True"},
    {.name = "NameFN", .kind = SettingKind::Bool, .writers = kDialog, .flag = TV_FLAG(bNameFN), .whenMissing = "True"},
    {.name = "DateFN", .kind = SettingKind::Bool, .writers = kDialog, .flag = TV_FLAG(bDateFN), .whenMissing = "True"},
    {.name = "Decimaal",
     .kind = SettingKind::Special,
     .writers = kDialog,
     .flag = TV_FLAG(bDecimalDot),
     .read = ReadDecimaal,
     .write = [](const SettingsWriteState& state) -> std::string { return state.settings.bDecimalDot ? "." : ","; }},
    {.name = "RawData",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bSaveRawData),
     .whenMissing = "False"},
    {.name = "Bestanden per map opslaan",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bSavePerDir),
     .whenMissing = "False"},
    {.name = "All in one file",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bAllInOne),
     .keepWhenMissing = true},
    {.name = "DLlistFN",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bDLlistFN),
     .keepWhenMissing = true},
};

// The number rows here carry ranges: ReadNumber clamps a stored value to them, so "Parallel
// downloads=40" reads as 16 and "0" reads as 1.
const SettingsKey kKeysBeforeCounters[] = {
    {.name = "Include today in Historical",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bIncludeToday),
     .whenMissing = "False"},
    {.name = "Keys in keyring",
     .kind = SettingKind::Bool,
     .writers = kDialog,
     .flag = TV_FLAG(bKeysInKeyring),
     .whenMissing = "False",
     .boolText = BoolText::TrueFalse},
    // Our own keys for the transfers; no window edits them, the file may.
    {.name = "Parallel downloads",
     .kind = SettingKind::Number,
     .writers = kDialog,
     .number = TV_NUMBER(iParallelDownloads),
     .whenMissing = "4",
     .minimum = 1,
     .maximum = 16},
    {.name = "Connect time-out",
     .kind = SettingKind::Number,
     .writers = kDialog,
     .number = TV_NUMBER(lConnectTimeOut),
     .whenMissing = "15",
     .minimum = 1,
     .maximum = 300},
    {.name = "Low speed time-out",
     .kind = SettingKind::Number,
     .writers = kDialog,
     .number = TV_NUMBER(lLowSpeedTimeOut),
     .whenMissing = "30",
     .minimum = 1,
     .maximum = 600},
    {.name = "Request time-out",
     .kind = SettingKind::Number,
     .writers = kDialog,
     .number = TV_NUMBER(lRequestTimeOut),
     .whenMissing = "300",
     .minimum = 1,
     .maximum = 86400},
    {.name = "Update overlap days",
     .kind = SettingKind::Number,
     .writers = kDialog,
     .number = TV_NUMBER(lUpdateOverlapDays),
     .whenMissing = "5",
     .minimum = 0,
     .maximum = 250},
    // Kept by the program itself: the source of the last run, the usage
    // counters and the window position. The settings dialog leaves them alone.
    // A file without it starts with the registry's first choice (taken
    // when the table is put together).
    {.name = "DlSource", .kind = SettingKind::Text, .writers = kProgramKeeps, .text = TV_TEXT(sourceSetting)},
};

// The window rows read as plain text; their write rules let the save at exit put "100" in place of
// a minimised or empty position.
const SettingsKey kKeysAfterCounters[] = {
    {.name = "Check for updates",
     .kind = SettingKind::Bool,
     .writers = kProgramKeeps,
     .flag = TV_FLAG(bCheckForUpdates),
     .whenMissing = "True",
     .boolText = BoolText::TrueFalse},
    {.name = "WindowX-pos",
     .kind = SettingKind::Text,
     .writers = kProgramKeeps,
     .text = TV_TEXT(sWindowX),
     .write = WriteWindowX},
    {.name = "WindowY-pos",
     .kind = SettingKind::Text,
     .writers = kProgramKeeps,
     .text = TV_TEXT(sWindowY),
     .write = WriteWindowY},
};

#undef TV_TEXT
#undef TV_FLAG
#undef TV_NUMBER

// The writing rules only read the settings; the field accessors are shared
// with the reading rules, hence the one cast.
Settings& Fields(const Settings& settings) { return const_cast<Settings&>(settings); }

// An absent key takes whenMissing through TextToBool (false if that text is unreadable or empty)
// unless keepWhenMissing, which leaves the earlier value, as "All in one file" and "DLlistFN" do.
// A present but unreadable value is reported and the field keeps whatever it held before.
void ReadBool(const SettingsKey& key, const std::optional<std::string>& value, SettingsReadState& state) {
    bool& field = key.flag(state.settings);
    if (!value) {
        if (!key.keepWhenMissing) field = TextToBool(key.whenMissing).value_or(false);
        return;
    }
    if (const auto flag = TextToBool(*value)) {
        field = *flag;
        return;
    }
    ReportBadValue(state.errors, key.name, *value, kErrorTypeMismatch,
                   fmt::format("Type mismatch: the setting \"{}\" is not True or False", key.name));
}

// An absent key takes whenMissing as a whole number (0 if it does not parse) unless
// keepWhenMissing. A present value uses its leading number, rounded: " 500 " under "Connect
// time-out" gives 500, clamped to 300; "abc" gives 0, clamped to the minimum 1.
void ReadNumber(const SettingsKey& key, const std::optional<std::string>& value, SettingsReadState& state) {
    long& field = key.number(state.settings);
    if (!value) {
        if (!key.keepWhenMissing) field = ParseWholeNumber(key.whenMissing).value_or(0);
        return;
    }
    // The leading number counts ("12abc" is 12, a text is 0), as settings have always been read.
    const auto number = RoundedToLong(LeadingNumberValue(TrimBlanks(*value)));
    if (!number) {
        ReportBadValue(state.errors, key.name, *value, kErrorOverflow,
                       fmt::format("Overflow: the setting \"{}\" is too large; the default is used", key.name));
        // The fallback comes from a default-constructed Settings, not from the row's whenMissing
        // text.
        field = key.number(Fields(FreshSettings()));
        return;
    }
    // Rows without a range keep the LONG_MIN..LONG_MAX defaults, so the clamp changes nothing for
    // them.
    field = std::clamp(*number, key.minimum, key.maximum);
}

std::string WithoutControlCharacters(std::string text) {
    // Bytes are compared as unsigned, so bytes from 0x80 up, as in UTF-8 text, are kept; only 0x00
    // to 0x1F and 0x7F go, which takes in tab, CR and LF.
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return text;
}

}  // namespace

// Values here are fixed texts rather than taken from the table, so a row's whenMissing and a fresh
// file's line are kept apart, as "Fixed time" shows: "23,30" when missing, "22,45" in a fresh
// file.
std::vector<std::string> DefaultSettingsLines(const Settings& defaults) {
    // Booleans are written as a fresh file has always had them: some as
    // "True"/"False", the check boxes as "1"/"0"; "YearEnd" with its blank.
    const std::pair<std::string_view, std::string> lines[] = {
        {"OpslagPad", defaults.storageFolder},
        {"TempPad", defaults.temporaryFolder},
        {"Output-formaat", kDefaultOutputFormat},
        {"Datum-formaat", "MM/DD/YY"},
        {"Scheiding", ","},
        {"Taal", defaults.language},
        {"TA-program", defaults.strTaProgram},
        {"Landcode", "0"},
        {"Last used list", "0"},
        {"Username", ""},
        {"Password", ""},
        {"Automatic file name", "True"},
        {"Fixed file name", ""},
        {"OneFilePerStock", "False"},
        {"Grouping", "1"},
        {"Overwrite", "0"},
        {"LastDownload", "1"},
        {"Today", "False"},
        {"DayStart", "1"},
        {"MonthStart", "1"},
        {"YearStart", "18"},
        {"DayEnd", "1"},
        {"MonthEnd", "1"},
        {"YearEnd", " 18"},
        {"CompleteList", "True"},
        {"Fund", "0"},
        {"Ascending dates", "0"},
        {"AddHeader", "0"},
        {"Header", "Add header, separated by commas"},
        {"Append files", "0"},
        {"File extension", "csv"},
        {"Fixed download time", "0"},
        {"Fixed time", "22,45"},
        {"Auto start", "0"},
        {"Auto shut down", "0"},
        {"Show notifications", "1"},
        {"No quotes found", "0"},
        {"CodeFN", "1"},
        {"NameFN", "1"},
        {"DateFN", "1"},
        {"Decimaal", "."},
        {"DlSource", std::string(FreshSourceSetting())},
        {"WindowX-pos", defaults.sWindowX},
        {"WindowY-pos", defaults.sWindowY},
    };
    // The services' lines of a fresh file follow DlSource, in their own order.
    std::vector<const ServiceSettingsKey*> serviceLines;
    // Only service rows with a positive freshOrder appear in a fresh file, sorted by that number.
    for (const ServiceSettingsKey& row : ServiceSettingsKeys())
        if (row.freshOrder > 0) serviceLines.push_back(&row);
    std::ranges::sort(serviceLines, {}, &ServiceSettingsKey::freshOrder);

    std::vector<std::string> out;
    out.reserve(std::size(lines) + serviceLines.size());
    for (const auto& [key, value] : lines) {
        // Inserting just before "WindowX-pos" puts the service lines between "DlSource" and the
        // two window lines that close the list.
        if (key == "WindowX-pos")
            for (const ServiceSettingsKey* row : serviceLines)
                out.push_back(fmt::format("{}={}", row->key.name, row->freshValue));
        // Values are stripped of control characters, so a folder or language text holding a line
        // break cannot split its line.
        out.push_back(fmt::format("{}={}", key, WithoutControlCharacters(value)));
    }
    return out;
}

std::span<const SettingsKey> SettingsKeys() {
    // The lambda runs once, on the first call, under the language's rule for function-local
    // statics; the returned span views this vector, which lives until the program ends.
    static const std::vector<SettingsKey> keys = [] {
        // Picks the service rows of one block, sorted by their order; rows of other blocks are
        // left out of the table.
        const auto serviceBlock = [](SettingsBlock block) {
            std::vector<const ServiceSettingsKey*> rows;
            for (const ServiceSettingsKey& row : ServiceSettingsKeys())
                if (row.block == block) rows.push_back(&row);
            std::ranges::sort(rows, {}, &ServiceSettingsKey::order);
            return rows;
        };
        std::vector<SettingsKey> all(std::begin(kKeysBeforeAccounts), std::end(kKeysBeforeAccounts));
        for (const ServiceSettingsKey* row : serviceBlock(SettingsBlock::Accounts)) all.push_back(row->key);
        all.insert(all.end(), std::begin(kKeysBeforeCounters), std::end(kKeysBeforeCounters));
        for (const ServiceSettingsKey* row : serviceBlock(SettingsBlock::Counters)) all.push_back(row->key);
        all.insert(all.end(), std::begin(kKeysAfterCounters), std::end(kKeysAfterCounters));
        for (SettingsKey& key : all)
            if (key.name == "DlSource") key.whenMissing = FreshSourceSetting();
        return all;
    }();
    return keys;
}

// Linear search over the joined table in file order; the first row with that exact name is
// returned.
const SettingsKey* FindSettingsKey(std::string_view name) {
    for (const auto& key : SettingsKeys())
        if (key.name == name) return &key;
    return nullptr;
}

// A row's read rule takes precedence over its kind, so Special rows such as "Taal" are read only
// by their rule; a Special row without one is left untouched.
void ReadSettingsKey(const SettingsKey& key, const std::optional<std::string>& value, SettingsReadState& state) {
    if (key.read) {
        key.read(value, state);
        return;
    }
    switch (key.kind) {
        case SettingKind::Text:
            // A present value is stored as it stands, even empty; an absent one takes whenMissing
            // unless keepWhenMissing, so a missing "Username" (empty whenMissing) gives "".
            if (value || !key.keepWhenMissing) key.text(state.settings) = value.value_or(std::string(key.whenMissing));
            break;
        case SettingKind::Bool:
            ReadBool(key, value, state);
            break;
        case SettingKind::Number:
            ReadNumber(key, value, state);
            break;
        case SettingKind::Special:
            break;
    }
}

// Precedence: a write rule, then the text, flag and number accessors in that order; a row with
// none of them writes "". "Today" has no write rule, so its flag goes out as "1"/"0", which
// ReadToday reads back through IsOneOrTrue.
std::string SettingsKeyValue(const SettingsKey& key, const SettingsWriteState& state) {
    // The cast only fits the accessor signature; nothing on this path assigns through it.
    Settings& fields = Fields(state.settings);
    std::string value;
    if (key.write)
        value = key.write(state);
    else if (key.text)
        value = key.text(fields);
    else if (key.flag)
        value = BoolValue(key.flag(fields), key.boolText);
    else if (key.number)
        value = fmt::format("{}", key.number(fields));
    // Stripped after every path, write rules included, so that no value can break its line.
    return WithoutControlCharacters(std::move(value));
}

}  // namespace tv
