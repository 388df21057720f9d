/*
 * Tests reading, correcting and saving the key=value settings file. The fixture puts every
 * ProgramFolders path in a scratch directory. Context fixes the clock and the LANG answer, and
 * DefaultsWith builds the default file text with chosen lines replaced, blanked or appended.
 * ReadAndCorrectSettings fills settings and request, and writes defaults or moves a broken file
 * aside; SaveDownloadChoices rewrites only the remembered download choices, while SaveAllSettings
 * writes the dialog's values and keeps lines it does not own. The checks cover exact line order,
 * CR LF ends and owner-only permissions.
 */
#include "model/SettingsFile.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>

#include "model/CounterTime.h"
#include "model/SettingsKeys.h"
#include "base/TextLines.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

// A fixed moment: 2024-03-13 12:00 UTC.
std::chrono::system_clock::time_point FixedNow() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1710331200));
}

// The local date as yyyy-mm-dd, as the name of a file kept aside today holds it.
std::string TodayIso() {
    // Uses the real clock, not FixedNow, because the test that uses it calls SaveAllSettings,
    // which takes no context and so no fixed clock.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.dataFolder = dir.folder() + "config/";
        folders.sSettingsPath = folders.dataFolder + "settings.ini";
        folders.sDocumentsFolder = dir.folder() + "Documents/";
        folders.sSystemTempFolder = dir.folder() + "tmp/";
        folders.sDownloadListPath = dir.folder() + "lists/";
        // The lists folder is deliberately not created; only the folders a settings read needs
        // exist.
        for (const auto* f : {&folders.dataFolder, &folders.sDocumentsFolder, &folders.sSystemTempFolder})
            fs::create_directories(*f);
    }

    SettingsContext Context() {
        SettingsContext context{folders, settings, request, ui, errors};
        // Fixed so that counter dates and remembered dates are the same on every run.
        context.now = FixedNow;
        // Only LANG is answered, with an English locale, so the default language is English.
        context.environment = [](const char* name) -> const char* {
            return std::string_view(name) == "LANG" ? "en_GB.UTF-8" : nullptr;
        };
        return context;
    }

    SettingsReadOutcome Read() {
        auto context = Context();
        return ReadAndCorrectSettings(context);
    }

    // A complete settings text from the default file with some lines changed.
    std::string DefaultsWith(const std::map<std::string, std::string>& changes) {
        Settings defaults;
        // The storage and temp folders point at folders that exist, so the read's folder checks
        // pass and do not mark the file as corrected.
        defaults.storageFolder = dir.folder();
        defaults.temporaryFolder = folders.sSystemTempFolder;
        defaults.language = "English";
        auto lines = SplitLines(ComposeDefaultSettings(defaults, {}));
        std::map<std::string, std::string> rest = changes;
        for (auto& line : lines) {
            // A line without "=" gives npos, so the whole line serves as its key.
            const auto key = line.substr(0, line.find('='));
            if (auto found = rest.find(key); found != rest.end()) {
                line = found->second;
                rest.erase(found);
            }
        }
        // Keys the default file does not hold follow at the end.
        for (const auto& [key, line] : rest) lines.push_back(line);
        // The final CR LF matters, because a non-empty file without any line end is moved aside as
        // broken.
        return JoinCrLf(lines) + "\r\n";
    }

    test::ScratchDir dir;
    ProgramFolders folders;
    Settings settings;
    DownloadRequest request;
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
};

TEST_F(SettingsFileTest, FreshMachineGetsTheDefaultFileOwnerOnly) {
    // No file exists yet, so the read writes the default file.
    const auto outcome = Read();
    EXPECT_TRUE(outcome.defaultsWritten);
    const std::string text = ReadAll(folders.sSettingsPath);
    // The default file line for line, as fresh files have always been.
    const std::string storage = folders.sDocumentsFolder + "Tallyvane Downloads/";
    const std::vector<std::string> expected = {
        "OpslagPad=" + storage,
        "TempPad=" + folders.sSystemTempFolder,
        "Output-formaat=Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,",
        "Datum-formaat=MM/DD/YY",
        "Scheiding=,",
        "Taal=English",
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
        "WindowX-pos= 9600",
        "WindowY-pos= 3900"};
    // Compared line for line, so the order and the odd spacing of values such as "YearEnd= 18" are
    // part of the file's format.
    EXPECT_EQ(SplitLines(text), expected);
    EXPECT_TRUE(text.ends_with("WindowY-pos= 3900\r\n"));
    EXPECT_TRUE(fs::is_directory(folders.sDocumentsFolder + "Tallyvane Downloads"));

    struct stat info {};
    ASSERT_EQ(::stat(folders.sSettingsPath.c_str(), &info), 0);
    // The settings file holds API keys and is created readable and writable by the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The default settings are activated. Please check if the are correct.");
    // One settings dialog is opened after defaults are written.
    EXPECT_EQ(ui.settingsDialogs, 1);
    // The in-memory settings are those of the file: one file for each date.
    EXPECT_FALSE(settings.bOneFilePerStock);
    EXPECT_FALSE(settings.bAllInOne);
    EXPECT_TRUE(settings.bCheckForUpdates);
    // The default file holds "Market Stack Used=0", unlike a missing key, which gives "100".
    EXPECT_EQ(settings.Account(kMarketstackSource).remaining, "0");
    EXPECT_EQ(settings.sourceSetting, "Tiingo");
    EXPECT_TRUE(request.historical);
    // Remembered dates: end day is today's day less one, start five before.
    EXPECT_EQ(settings.choices.dayEnd, 12);
    EXPECT_EQ(settings.choices.dayStart, 7);
    EXPECT_EQ(settings.choices.monthStart, 10);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(SettingsFileTest, DefaultLanguageFollowsTheLocale) {
    auto context = Context();
    context.environment = [](const char* name) -> const char* {
        return std::string_view(name) == "LANG" ? "nl_BE.UTF-8" : nullptr;
    };
    ReadSettingsFile(context);
    EXPECT_EQ(settings.language, "Nederlands");
    EXPECT_NE(ReadAll(folders.sSettingsPath).find("\r\nTaal=Nederlands\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, LfLineEndsReadLikeCrLf) {
    std::string text =
        DefaultsWith({{"Tiingo API key", "Tiingo API key=0123456789abcdef"}, {"Taal", "Taal=Nederlands"}});
    std::string lf;
    // Drops every CR, leaving LF line ends.
    for (char c : text)
        if (c != '\r') lf += c;
    WriteAll(folders.sSettingsPath, lf);
    const auto outcome = Read();
    EXPECT_TRUE(outcome.fileUsed);
    EXPECT_FALSE(outcome.defaultsWritten);
    EXPECT_EQ(settings.Account(kTiingoSource).apiKey, "0123456789abcdef");
    EXPECT_EQ(settings.language, "Nederlands");
    EXPECT_EQ(ReadAll(folders.sSettingsPath), lf);  // left as it was
}

TEST_F(SettingsFileTest, KeyValuesAreReadAsTheProgramAlwaysDid) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> lines;
        std::function<void(const Settings&, const DownloadRequest&)> check;
    };
    using std::chrono::hours;
    // A counter time saved at the fixed moment counts as today; one saved 24 hours earlier falls
    // on the previous day.
    const std::string savedNow = "Tiingo Time Counter=" + CounterTimeText(FixedNow());
    const std::string savedYesterday = "Tiingo Time Counter=" + CounterTimeText(FixedNow() - hours(24));
    // Further cases: "Today=-1" reads as historical, a further "=" in Header ends the value, a
    // negative or blank-padded list index is corrected or trimmed, non-numeric text reads 0, and
    // an unknown source name is kept.
    const Case cases[] = {
        // EODHD counts a day: its count stands only when the counters were saved today.
        {"EODHD count saved today",
         {{"EODHD Used", "EODHD Used=7"}, {"Tiingo Time Counter", savedNow}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.Account(kEodhdSource).count, 7); }},
        {"EODHD count saved yesterday",
         {{"EODHD Used", "EODHD Used=7"}, {"Tiingo Time Counter", savedYesterday}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.Account(kEodhdSource).count, 0); }},
        {"EODHD count saved at no known time",
         {{"EODHD Used", "EODHD Used=7"}, {"Tiingo Time Counter", "Tiingo Time Counter="}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.Account(kEodhdSource).count, 0); }},
        {"Today True is latest",
         {{"Today", "Today=True"}},
         [](const Settings&, const DownloadRequest& r) {
             EXPECT_TRUE(r.latestQuotes);
             EXPECT_FALSE(r.historical);
         }},
        {"Today 1 is latest",
         {{"Today", "Today=1"}},
         [](const Settings&, const DownloadRequest& r) { EXPECT_TRUE(r.latestQuotes); }},
        {"Today -1 is historical",
         {{"Today", "Today=-1"}},
         [](const Settings&, const DownloadRequest& r) {
             EXPECT_FALSE(r.latestQuotes);
             EXPECT_TRUE(r.historical);
         }},
        {"tab delimiter",
         {{"Scheiding", "Scheiding=tab"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.strDelimiter, "\t"); }},
        {"semicolon delimiter",
         {{"Scheiding", "Scheiding=;"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.strDelimiter, ";"); }},
        {"Excel preset overrides the decimal point",
         {{"TA-program", "TA-program=Excel ; ,"}, {"Decimaal", "Decimaal=."}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_FALSE(s.bDecimalDot); }},
        {"Excel dot preset",
         {{"TA-program", "TA-program=Excel , ."}, {"Decimaal", "Decimaal=,"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_TRUE(s.bDecimalDot); }},
        {"other preset keeps Decimaal",
         {{"Decimaal", "Decimaal=,"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_FALSE(s.bDecimalDot); }},
        {"missing preset means decimal point",
         {{"TA-program", ""}, {"Decimaal", "Decimaal=,"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_TRUE(s.bDecimalDot); }},
        {"Header keeps text before a further equals",
         {{"Header", "Header=Date=Close"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.strHeaderText, "Date"); }},
        {"negative list index becomes 0",
         {{"Last used list", "Last used list= -4"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.choices.lastUsedList, "0"); }},
        {"list index is trimmed",
         {{"Last used list", "Last used list= 3 "}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.choices.lastUsedList, "3"); }},
        {"date index with leading blank",
         {{"YearEnd", "YearEnd= 18"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.choices.yearEnd, 18); }},
        {"text as a number reads 0",
         {{"Tiingo Day Limit", "Tiingo Day Limit=lots"}},
         [](const Settings& s, const DownloadRequest&) {
             EXPECT_EQ(s.Account(kTiingoSource).Limit(kTiingoDayLimit.name), 0);
         }},
        {"source EodHd",
         {{"DlSource", "DlSource=EodHd"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.sourceSetting, "EodHd"); }},
        {"unknown source is kept as it stands",
         {{"DlSource", "DlSource=Yahoo"}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.sourceSetting, "Yahoo"); }},
        {"one fund",
         {{"CompleteList", "CompleteList=0"}},
         [](const Settings&, const DownloadRequest& r) { EXPECT_FALSE(r.bList); }},
        {"Market Stack Used empty is 0",
         {{"Market Stack Used", "Market Stack Used="}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.Account(kMarketstackSource).remaining, "0"); }},
        {"Market Stack Used missing is 100",
         {{"Market Stack Used", ""}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.Account(kMarketstackSource).remaining, "100"); }},
        {"Alpha Vantage Paid empty is False",
         {{"Alpha Vantage Paid", "Alpha Vantage Paid="}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_FALSE(s.Account(kAlphaVantageSource).paidPlan); }},
        {"OneFilePerStock missing is True",
         {{"OneFilePerStock", ""}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_TRUE(s.bOneFilePerStock); }},
        {"Fixed time missing",
         {{"Fixed time", ""}},
         [](const Settings& s, const DownloadRequest&) { EXPECT_EQ(s.sDLtime, "23,30"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and request are reset for each case, so no value carries over from the case
        // before.
        settings = Settings{};
        request = DownloadRequest{};
        WriteAll(folders.sSettingsPath, DefaultsWith(c.lines));
        Read();
        c.check(settings, request);
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(SettingsFileTest, UnreadableBooleanIsReportedAndLaterKeysStillCount) {
    WriteAll(folders.sSettingsPath,
             DefaultsWith({{"Overwrite", "Overwrite=maybe"}, {"Tiingo API key", "Tiingo API key=later-key"}}));
    Read();
    ASSERT_EQ(errors.reports.size(), 1u);
    // One report, naming the whole offending line; the boolean keeps its default, and reading goes
    // on to the later key.
    EXPECT_EQ(errors.reports[0].error.number, 13);
    EXPECT_EQ(errors.reports[0].details, "Overwrite=maybe");
    EXPECT_FALSE(settings.bOverWriteFiles);
    EXPECT_EQ(settings.Account(kTiingoSource).apiKey, "later-key");
}

TEST_F(SettingsFileTest, FileWithoutLineEndIsMovedAsideNotOverwritten) {
    const std::string old = "Tiingo API key=precious-key-without-line-end";
    WriteAll(folders.sSettingsPath, old);
    // One line without any line end is treated as broken: it is moved aside under a name with the
    // fixed clock's date, and defaults replace it.
    const auto outcome = Read();
    ASSERT_FALSE(outcome.movedAsideTo.empty());
    EXPECT_EQ(outcome.movedAsideTo, folders.sSettingsPath + ".broken-2024-03-13");
    EXPECT_EQ(ReadAll(outcome.movedAsideTo), old);
    EXPECT_TRUE(outcome.defaultsWritten);
    // The new file has as many lines as the default file.
    EXPECT_EQ(SplitLines(ReadAll(folders.sSettingsPath)).size(), DefaultSettingsLines(Settings{}).size());
    ASSERT_FALSE(ui.messages.empty());
    // The first message tells the user where the old file went.
    EXPECT_NE(ui.messages[0].find(outcome.movedAsideTo), std::string::npos);

    // A second broken file on the same day does not replace the first.
    WriteAll(folders.sSettingsPath, "second");
    settings = Settings{};
    const auto again = Read();
    // The same day's second broken file gets "-2" appended, so the first kept file is not
    // overwritten.
    EXPECT_EQ(again.movedAsideTo, folders.sSettingsPath + ".broken-2024-03-13-2");
    EXPECT_EQ(ReadAll(outcome.movedAsideTo), old);
}

TEST_F(SettingsFileTest, EmptyFileSimplyGetsDefaults) {
    // An empty file is not moved aside; it simply gets defaults.
    WriteAll(folders.sSettingsPath, "");
    const auto outcome = Read();
    EXPECT_TRUE(outcome.movedAsideTo.empty());
    EXPECT_TRUE(outcome.defaultsWritten);
}

// A file of many lines (other tools' keys, comments) is read whole: its keys
// count wherever they stand, and reading leaves it as it was.
TEST_F(SettingsFileTest, LongFileIsReadWholeAndStays) {
    // The Tiingo key's own line is replaced by a filler, so the only Tiingo key line stands after
    // 600 filler lines.
    std::string text = DefaultsWith({{"Taal", "Taal=Nederlands"}, {"Tiingo API key", "Filler=0"}});
    for (int i = 0; i < 600; ++i) text += "Filler=1\r\n";
    text += "Tiingo API key=key-on-a-late-line\r\n";
    WriteAll(folders.sSettingsPath, text);
    const auto outcome = Read();
    EXPECT_TRUE(outcome.fileUsed);
    // Reading unknown lines is not a correction and must not rewrite the file.
    EXPECT_FALSE(outcome.corrected);
    EXPECT_EQ(settings.language, "Nederlands");
    EXPECT_EQ(settings.Account(kTiingoSource).apiKey, "key-on-a-late-line");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ReadAll(folders.sSettingsPath), text);
}

TEST_F(SettingsFileTest, MissingStorageFolderIsReplacedAndTheUserTold) {
    // The file names a storage folder that does not exist.
    WriteAll(folders.sSettingsPath, DefaultsWith({{"OpslagPad", "OpslagPad=" + dir.folder() + "gone/"}}));
    const auto outcome = Read();
    EXPECT_TRUE(outcome.corrected);
    // The storage folder falls back to a folder under the documents folder, which is created.
    EXPECT_EQ(settings.storageFolder, folders.sDocumentsFolder + "Tallyvane Downloads/");
    EXPECT_TRUE(fs::is_directory(settings.storageFolder));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Invalid settings found. Please check your settings.");
    EXPECT_EQ(ui.settingsDialogs, 1);
}

TEST_F(SettingsFileTest, MissingTempFolderFallsBackSilently) {
    // The file names a temporary folder that does not exist.
    WriteAll(folders.sSettingsPath, DefaultsWith({{"TempPad", "TempPad=" + dir.folder() + "no-temp/"}}));
    const auto outcome = Read();
    // The temp folder falls back to the system temp folder without marking the file corrected and
    // without any message.
    EXPECT_FALSE(outcome.corrected);
    EXPECT_EQ(settings.temporaryFolder, folders.sSystemTempFolder);
    EXPECT_TRUE(ui.messages.empty());
}

// Shares the settings fixture; the name only groups the save tests.
class SaveDownloadChoicesTest : public SettingsFileTest {};

TEST_F(SaveDownloadChoicesTest, FreshFileGetsPlaceholdersWithCurrentValues) {
    // With no file present, this read writes the default file that the save then updates.
    Read();
    settings.choices.lastUsedList = "2";
    settings.choices.fund = 5;
    settings.Account(kEodhdSource).count = 7;
    settings.Account(kMarketstackSource).remaining = "93";
    settings.Account(kMarketDataSource).remaining = "Credits: 42";
    request.latestQuotes = true;
    request.bList = false;
    settings.sourceSetting = "MarketStack";
    auto context = Context();
    SaveDownloadChoices(context);
    const std::string text = ReadAll(folders.sSettingsPath);
    const auto lines = SplitLines(text);
    // Index 8 is the "Last used list" line in the default order.
    EXPECT_EQ(lines[8], "Last used list=2");
    // The remaining text "Credits: 42" is saved as " 42", the counter date comes from the fixed
    // clock, and "Check for updates" is added as a line of its own.
    for (const char* expected : {"Today=1", "CompleteList=0", "Fund=5", "DlSource=MarketStack",
                                 "Market Data Credits= 42", "Market Stack Used=93", "EODHD Used=7", "Tiingo Counter=0",
                                 "Tiingo Time Counter=2024-03-13", "\r\nCheck for updates=True\r\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    // No blank line may appear, which would happen if a key were removed without its line end.
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\n"));
    struct stat info {};
    ASSERT_EQ(::stat(folders.sSettingsPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SaveDownloadChoicesTest, LeavesTheFileAloneWhenItShould) {
    struct Case {
        const char* name;
        bool remember;
        bool commandLine;
        std::string text;
    };
    // With remember off, on a command-line run, or when the file has fewer than nine lines, the
    // save must not touch the file.
    const Case cases[] = {
        {"remember off", false, false, DefaultsWith({})},
        {"command-line run", true, true, DefaultsWith({})},
        {"fewer than nine lines", true, false, "Taal=English\r\nFund=3\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(folders.sSettingsPath, c.text);
        settings.bRememberDownloadSettings = c.remember;
        request.bCmdLine = c.commandLine;
        settings.choices.fund = 9;
        auto context = Context();
        SaveDownloadChoices(context);
        EXPECT_EQ(ReadAll(folders.sSettingsPath), c.text);
    }
}

TEST_F(SaveDownloadChoicesTest, ValuesThatMentionAKeyAreKept) {
    WriteAll(folders.sSettingsPath, DefaultsWith({{"Header", "Header=Date,EODHD Used,Tiingo Counter"}}));
    Read();
    auto context = Context();
    SaveDownloadChoices(context);
    // A value that names other keys is not mistaken for those keys, and it stays whole.
    EXPECT_NE(ReadAll(folders.sSettingsPath).find("Header=Date,EODHD Used,Tiingo Counter\r\n"), std::string::npos);
}

// "Only new days" came later: a file without it fetches whole histories as
// before; the save at exit adds it to such a file. The overlap is a number
// within its bounds.
TEST_F(SaveDownloadChoicesTest, OnlyNewDaysIsOffInAnOldFileAndAddedAtExit) {
    WriteAll(folders.sSettingsPath, DefaultsWith({}));
    Read();
    EXPECT_FALSE(settings.choices.onlyNewDays);
    EXPECT_FALSE(request.onlyNewDays);
    // A file without the key reads the overlap as 5.
    EXPECT_EQ(settings.lUpdateOverlapDays, 5);
    settings.choices.onlyNewDays = true;
    auto context = Context();
    SaveDownloadChoices(context);
    const std::string saved = ReadAll(folders.sSettingsPath);
    // The save adds the key to a file that lacked it.
    EXPECT_NE(saved.find("\r\nOnly new days=1\r\n"), std::string::npos) << saved;
    settings = Settings{};
    request = DownloadRequest{};
    Read();
    EXPECT_TRUE(settings.choices.onlyNewDays);
    EXPECT_TRUE(request.onlyNewDays);

    // Out-of-range values are clamped: 999 becomes 250 and -4 becomes 0.
    const std::pair<const char*, long> overlaps[] = {{"3", 3}, {"0", 0}, {"999", 250}, {"-4", 0}};
    for (const auto& [value, expected] : overlaps) {
        SCOPED_TRACE(value);
        WriteAll(folders.sSettingsPath, DefaultsWith({}) + "Update overlap days=" + std::string(value) + "\r\n");
        settings = Settings{};
        Read();
        EXPECT_EQ(settings.lUpdateOverlapDays, expected);
    }
}

TEST_F(SettingsFileTest, NumbersThatDoNotFitGetTheDefaultAndAnErrorEntry) {
    struct Case {
        const char* key;
        const char* value;
        std::function<void(const Settings&)> check;
    };
    // Each value is too large for its type; the field keeps its default, and the whole line is
    // reported once.
    const Case cases[] = {
        {"Last used list", "99999999999999999999", [](const Settings& s) { EXPECT_EQ(s.choices.lastUsedList, "0"); }},
        {"Tiingo Day Limit", "1e30",
         [](const Settings& s) { EXPECT_EQ(s.Account(kTiingoSource).Limit(kTiingoDayLimit.name), 1000); }},
        {"Fund", "-99999999999999999999", [](const Settings& s) { EXPECT_EQ(s.choices.fund, 0); }},
        {"Parallel downloads", "99999999999999999999", [](const Settings& s) { EXPECT_EQ(s.iParallelDownloads, 4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        settings = Settings{};
        errors.reports.clear();
        WriteAll(folders.sSettingsPath, DefaultsWith({{c.key, std::string(c.key) + "=" + c.value},
                                                      {"Tiingo API key", "Tiingo API key=later"}}));
        const auto outcome = Read();
        EXPECT_TRUE(outcome.fileUsed);
        c.check(settings);
        EXPECT_EQ(settings.Account(kTiingoSource).apiKey, "later");  // the keys after it still count
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error.number, 6);
        EXPECT_EQ(errors.reports[0].details, std::string(c.key) + "=" + c.value);
    }
    // A number that fits is taken, within its bounds.
    settings = Settings{};
    errors.reports.clear();
    // "3x" reads its leading digits as 3, and 40 is clamped to 16, without any report.
    WriteAll(folders.sSettingsPath,
             DefaultsWith({{"Last used list", "Last used list=3x"}, {"Parallel downloads", "Parallel downloads=40"}}));
    Read();
    EXPECT_EQ(settings.choices.lastUsedList, "3");
    EXPECT_EQ(settings.iParallelDownloads, 16);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(SettingsFileTest, StructDefaultsAreTheDefaultFile) {
    // What a fresh file says is what Settings holds before any file is read.
    WriteAll(folders.sSettingsPath, DefaultsWith({}));
    Read();
    Settings fresh;
    EXPECT_EQ(settings.Account(kMarketDataSource).Limit(kMarketDataRateLimit.name),
              fresh.Account(kMarketDataSource).Limit(kMarketDataRateLimit.name));
    EXPECT_EQ(settings.sDLtime, fresh.sDLtime);
    EXPECT_EQ(settings.choices.yearEnd, fresh.choices.yearEnd);
    // Two keys where a fresh file and a missing key have always differed.
    EXPECT_FALSE(settings.bOneFilePerStock);
    EXPECT_TRUE(fresh.bOneFilePerStock);
    EXPECT_EQ(settings.Account(kMarketstackSource).remaining, "0");
    EXPECT_EQ(fresh.Account(kMarketstackSource).remaining, "100");
    // Copies the two known differences and the fields that depend on the environment, so the
    // remaining fields must compose to identical text.
    fresh.bOneFilePerStock = settings.bOneFilePerStock;
    fresh.Account(kMarketstackSource).remaining = settings.Account(kMarketstackSource).remaining;
    fresh.storageFolder = settings.storageFolder;
    fresh.temporaryFolder = settings.temporaryFolder;
    fresh.language = settings.language;
    fresh.strTaProgram = settings.strTaProgram;
    fresh.sWindowX = settings.sWindowX;
    fresh.sWindowY = settings.sWindowY;
    EXPECT_EQ(ComposeSettingsText(settings, {}), ComposeSettingsText(fresh, {}));
}

class SaveAllSettingsTest : public SettingsFileTest {};

TEST_F(SaveAllSettingsTest, TheDialogsFileReadAndWrittenStaysByteForByte) {
    WriteAll(folders.sSettingsPath, DefaultsWith({}));
    Read();
    // The first save writes the dialog's form of the file; the second read and save must reproduce
    // it byte for byte.
    ASSERT_TRUE(SaveAllSettings(folders.sSettingsPath, settings, errors));
    const std::string original = ReadAll(folders.sSettingsPath);
    // The line the default file holds for nobody stays.
    EXPECT_NE(original.find("\r\nGrouping=1\r\n"), std::string::npos);
    settings = Settings{};
    Read();
    ASSERT_TRUE(SaveAllSettings(folders.sSettingsPath, settings, errors));
    EXPECT_EQ(ReadAll(folders.sSettingsPath), original);
    EXPECT_TRUE(errors.reports.empty());
    struct stat info {};
    ASSERT_EQ(::stat(folders.sSettingsPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Besides unknown keys and loose lines, the save keeps DlSource and the EODHD count as the file
// holds them, not as the changed settings hold them.
TEST_F(SaveAllSettingsTest, KeepsUnknownKeysAndWhatTheProgramKeepsForItself) {
    std::string text = DefaultsWith({{"DlSource", "DlSource=EodHd"}, {"EODHD Used", "EODHD Used=17"}});
    text += "Check for updates=True\r\nSomething new=with a value\r\nloose text\r\n";
    WriteAll(folders.sSettingsPath, text);
    Read();
    // The dialog's own values change; its copy of the counters is stale.
    settings.Account(kTiingoSource).apiKey = "new-key";
    settings.sourceSetting = "Tiingo";
    settings.Account(kEodhdSource).count = 0;
    ASSERT_TRUE(SaveAllSettings(folders.sSettingsPath, settings, errors));
    const std::string saved = ReadAll(folders.sSettingsPath);
    const auto lines = SplitLines(saved);
    EXPECT_EQ(lines[8], "Last used list=0");
    for (const char* line : {"Tiingo API key=new-key", "DlSource=EodHd", "EODHD Used=17", "Check for updates=True",
                             "Something new=with a value", "loose text"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    // Saved once more, nothing moves.
    settings = Settings{};
    Read();
    ASSERT_TRUE(SaveAllSettings(folders.sSettingsPath, settings, errors));
    // A second save reads what the first wrote and writes identical bytes.
    EXPECT_EQ(ReadAll(folders.sSettingsPath), saved);
}

TEST_F(SaveAllSettingsTest, WritesTheDialogsOrderOnAnEmptyFolder) {
    // No file exists, so the save writes the full dialog order from these values alone.
    Settings s = DefaultSettings(Settings{}, {});
    s.strDelimiter = "\t";
    s.bDecimalDot = false;
    s.bRememberDownloadSettings = false;
    s.strHeaderText = "Date,Close\r\nOpslagPad=/etc/";  // a line break must not start a key of its own
    ASSERT_TRUE(SaveAllSettings(folders.sSettingsPath, s, errors));
    const auto lines = SplitLines(ReadAll(folders.sSettingsPath));
    ASSERT_GE(lines.size(), 25u);
    // A tab delimiter is written as the word "tab".
    EXPECT_EQ(lines[4], "Scheiding=tab");
    EXPECT_EQ(lines[8], "Last used list=0");
    // "Remember last download" off: the nine choices as bare names.
    const std::vector<std::string> bare(lines.begin() + 16, lines.begin() + 25);
    EXPECT_EQ(bare, (std::vector<std::string>{"Today", "DayStart", "MonthStart", "YearStart", "DayEnd", "MonthEnd",
                                              "YearEnd", "CompleteList", "Fund"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Decimaal=,"), lines.end());
    // The CR LF inside the header text is removed, so the OpslagPad text stays part of the Header
    // value.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Header=Date,CloseOpslagPad=/etc/"), lines.end());
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("OpslagPad="); }), 1);
}

TEST_F(SaveAllSettingsTest, KeysOfALongFileSurviveTheSave) {
    std::string text = DefaultsWith({{"Tiingo API key", "Tiingo API key=precious"}, {"EODHD API key", "Filler=0"}});
    for (int i = 0; i < 600; ++i) text += "Filler" + std::to_string(i) + "=1\r\n";
    text += "EODHD API key=late-key\r\n";
    WriteAll(folders.sSettingsPath, text);
    Read();
    std::string notice = "stale";
    // A file that could be read gives an empty notice, replacing the caller's old text.
    ASSERT_TRUE(SaveAllSettings(folders.sSettingsPath, settings, errors, &notice));
    EXPECT_EQ(notice, "");
    const auto lines = SplitLines(ReadAll(folders.sSettingsPath));
    for (const char* line : {"Tiingo API key=precious", "EODHD API key=late-key", "Filler0=1", "Filler599=1"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
}

// Whatever stands where settings.ini should be and cannot be read is kept
// aside before the dialog's settings are written, and the user is told where.
TEST_F(SaveAllSettingsTest, WhatCannotBeReadIsKeptAsideNotWrittenOver) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"larger than the read limit",
         [](const std::string& path) { WriteAll(path, "Tiingo API key=k\r\n" + std::string(2 << 20, 'x')); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty data folder, so no earlier kept-aside entry or file
        // remains.
        for (const auto& entry : fs::directory_iterator(folders.dataFolder)) fs::remove_all(entry.path());
        c.make(folders.sSettingsPath);
        // The entry's type is remembered, to check that the kept-aside entry is the same object
        // moved, not a copy.
        const auto kind = fs::symlink_status(folders.sSettingsPath).type();
        Settings s = DefaultSettings(Settings{}, {});
        s.language = "English";
        std::string notice;
        ASSERT_TRUE(SaveAllSettings(folders.sSettingsPath, s, errors, &notice));
        const std::string keptAs = folders.sSettingsPath + ".broken-" + TodayIso();
        EXPECT_EQ(fs::symlink_status(keptAs).type(), kind);
        EXPECT_NE(notice.find(keptAs), std::string::npos) << notice;
        // Afterwards a regular settings file stands at the path, in the dialog's line order.
        EXPECT_TRUE(fs::is_regular_file(folders.sSettingsPath));
        EXPECT_EQ(SplitLines(ReadAll(folders.sSettingsPath))[8], "Last used list=0");
    }
}

TEST_F(SaveDownloadChoicesTest, KeepsKeysItDoesNotKnow) {
    WriteAll(folders.sSettingsPath, DefaultsWith({}) + "Check for updates=False\r\nMy own key=1\r\n");
    Read();
    settings.choices.fund = 4;
    auto context = Context();
    SaveDownloadChoices(context);
    const std::string text = ReadAll(folders.sSettingsPath);
    EXPECT_NE(text.find("\r\nFund=4\r\n"), std::string::npos);
    // Unknown keys keep their place and order after the save.
    EXPECT_NE(text.find("\r\nCheck for updates=False\r\nMy own key=1\r\n"), std::string::npos);
}

// The dialog writes its check boxes as "1"/"0" ("Alpha Vantage Paid" stays
// "True"/"False"), and keeps "Check for updates" as the file holds it.
TEST_F(SaveAllSettingsTest, CheckBoxesAreWrittenAsOneOrZeroAndCheckForUpdatesIsKept) {
    WriteAll(folders.sSettingsPath, DefaultsWith({{"Check for updates", "Check for updates=False"}}));
    Read();
    EXPECT_FALSE(settings.bCheckForUpdates);
    settings.bOneFilePerStock = true;
    settings.bIncludeToday = true;
    ASSERT_TRUE(SaveAllSettings(folders.sSettingsPath, settings, errors));
    const auto lines = SplitLines(ReadAll(folders.sSettingsPath));
    for (const char* line :
         {"Automatic file name=1", "OneFilePerStock=1", "Overwrite=0", "LastDownload=1", "Today=0", "CompleteList=1",
          "Ascending dates=0", "Show notifications=1", "CodeFN=1", "RawData=0", "All in one file=0", "DLlistFN=0",
          "Include today in Historical=1", "Alpha Vantage Paid=False", "Check for updates=False"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    // No line may be written as "=True", so "Check for updates=False" and "Alpha Vantage
    // Paid=False" show the only text booleans kept.
    for (const auto& line : lines) EXPECT_EQ(line.find("=True"), std::string::npos) << line;
}

}  // namespace
}  // namespace tv
