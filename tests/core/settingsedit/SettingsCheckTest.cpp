/*
 * Tests CheckEditedSettings, which returns the first fault in edited Settings together with the
 * SettingsPage to open, or nothing when all is sound. Folder existence comes from a predicate
 * passed in, so no real folders are touched. EditFaultText words each fault per language. The
 * smaller rules it relies on (safe text, trimmed keys, hour and minute ranges) are tested on their
 * own.
 */
#include <gtest/gtest.h>

#include <set>

#include "settingsedit/SettingsCheck.h"
#include "download/services/tiingo/Tiingo.h"

namespace tv {
namespace {

// Default Settings plus the two folders that Exists accepts; the "sound" case shows this passes,
// so each case's single change is the only possible cause.
Settings Sound() {
    Settings s;
    s.storageFolder = "/data/store/";
    s.temporaryFolder = "/data/temp/";
    return s;
}

// Only the two folders set by Sound count as existing, so any other path must yield MissingFolder.
bool Exists(const std::string& folder) { return folder == "/data/store/" || folder == "/data/temp/"; }

// kind is empty when no fault is expected; page is compared only when a fault is expected.
struct FaultCase {
    const char* name;
    void (*change)(Settings&);
    std::optional<EditFaultKind> kind;
    SettingsPage page;
};

TEST(SettingsCheck, FirstFaultNamesItsPage) {
    using K = EditFaultKind;
    using P = SettingsPage;
    // Fixed-name rules apply only with automatic names off (one character is too short, two pass).
    // The delimiter may not equal the decimal separator, and the time "H,M" is checked only with
    // bFixedDLtime. "=", line breaks and control characters are refused in the header, the
    // password, the keys and the fixed text, with the page following where the text is edited.
    const FaultCase cases[] = {
        {"sound", [](Settings&) {}, std::nullopt, P::General},
        {"fixed name empty", [](Settings& s) { s.bAutomaticFileName = false; }, K::FixedNameEmpty, P::General},
        {"fixed name of one character",
         [](Settings& s) {
             s.bAutomaticFileName = false;
             s.strFixedFilename = "q";
         },
         K::FixedNameTooShort, P::General},
        {"fixed name of two characters",
         [](Settings& s) {
             s.bAutomaticFileName = false;
             s.strFixedFilename = "qq";
         },
         std::nullopt, P::General},
        {"doubled column", [](Settings& s) { s.strOutputFormat = "Name,0,Code,0,"; }, K::InvalidLayout,
         P::OutputFormat},
        {"no field", [](Settings& s) { s.strOutputFormat = ""; }, K::InvalidLayout, P::OutputFormat},
        {"empty delimiter", [](Settings& s) { s.strDelimiter = ""; }, K::DelimiterEmpty, P::OutputFormat},
        {"dot delimiter with decimal dot", [](Settings& s) { s.strDelimiter = "."; }, K::DelimiterIsDecimal,
         P::OutputFormat},
        {"comma delimiter with decimal comma",
         [](Settings& s) {
             s.strDelimiter = ",";
             s.bDecimalDot = false;
         },
         K::DelimiterIsDecimal, P::OutputFormat},
        {"tab delimiter", [](Settings& s) { s.strDelimiter = "\t"; }, std::nullopt, P::General},
        {"hour 24",
         [](Settings& s) {
             s.bFixedDLtime = true;
             s.sDLtime = "24,00";
         },
         K::BadHour, P::General},
        {"minute 60",
         [](Settings& s) {
             s.bFixedDLtime = true;
             s.sDLtime = "23,60";
         },
         K::BadMinute, P::General},
        {"no minute",
         [](Settings& s) {
             s.bFixedDLtime = true;
             s.sDLtime = "7";
         },
         K::BadMinute, P::General},
        {"time 0,0",
         [](Settings& s) {
             s.bFixedDLtime = true;
             s.sDLtime = "0,0";
         },
         std::nullopt, P::General},
        {"time 23,59",
         [](Settings& s) {
             s.bFixedDLtime = true;
             s.sDLtime = "23,59";
         },
         std::nullopt, P::General},
        {"bad time without a fixed download time", [](Settings& s) { s.sDLtime = "99,99"; }, std::nullopt, P::General},
        {"equals sign in the header", [](Settings& s) { s.strHeaderText = "a=b"; }, K::UnsafeText, P::OutputFormat},
        {"line break in the password", [](Settings& s) { s.strPassword = "pa\nss"; }, K::UnsafeText, P::General},
        {"control character in a key", [](Settings& s) { s.Account(kTiingoSource).apiKey = "ab\x01"; }, K::UnsafeText,
         P::Accounts},
        {"equals sign in the fixed text", [](Settings& s) { s.strOutputFormat = "Code,0,Text,1,TextField,a=b,"; },
         K::UnsafeText, P::OutputFormat},
        {"missing storage folder", [](Settings& s) { s.storageFolder = "/gone/"; }, K::MissingFolder, P::General},
        {"missing temporary folder", [](Settings& s) { s.temporaryFolder = "/gone/"; }, K::MissingFolder, P::General},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = Sound();
        c.change(s);
        const std::optional<EditFault> fault = CheckEditedSettings(s, Exists);
        // ASSERT ends the case on a mismatch, so *c.kind below is never read when it is empty.
        ASSERT_EQ(fault.has_value(), c.kind.has_value());
        if (!fault) continue;
        EXPECT_EQ(fault->kind, *c.kind);
        EXPECT_EQ(fault->page, c.page);
        // Every fault kind must have a message in both languages.
        EXPECT_FALSE(EditFaultText(*fault, "English").empty());
        EXPECT_FALSE(EditFaultText(*fault, "Nederlands").empty());
    }
}

TEST(SettingsCheck, MessagesOfTheLanguageTable) {
    EXPECT_EQ(EditFaultText({EditFaultKind::FixedNameEmpty, SettingsPage::General, {}}, "English"),
              "Fixed file name is empty.");
    EXPECT_EQ(EditFaultText({EditFaultKind::FixedNameTooShort, SettingsPage::General, {}}, "English"),
              "Please fill in a filename");
    EXPECT_EQ(EditFaultText({EditFaultKind::MissingFolder, SettingsPage::General, {}}, "English"),
              "A non existing folder is found. Please select an existing folder.");
    // InvalidLayout is worded through the column check it carries, so it gives the column message
    // with its number 2.
    EXPECT_EQ(
        EditFaultText({EditFaultKind::InvalidLayout, SettingsPage::OutputFormat, {ColumnFault::Missing, 2}}, "English"),
        "Column number 2 is not present!");
}

TEST(SettingsCheck, SafeTextAndTrimmedKeys) {
    // Empty text, commas, slashes and accented letters pass. "=", carriage return, line feed, tab
    // and DEL (0x7f) fail.
    const std::pair<const char*, bool> texts[] = {
        {"", true},      {"C:/Quotes/", true}, {"Add header, separated by commas", true},
        {"é ü", true},   {"a=b", false},       {"a\rb", false},
        {"a\nb", false}, {"a\tb", false},      {"a\x7f", false},
    };
    for (const auto& [text, safe] : texts) EXPECT_EQ(IsSettingsSafeText(text), safe) << text;

    // Spaces, tabs, CR and LF are removed at both ends only; the inner space of "ABC 123" stays,
    // and whitespace alone becomes empty.
    EXPECT_EQ(TrimKey("  ABC123\r\n"), "ABC123");
    EXPECT_EQ(TrimKey("\tABC 123 "), "ABC 123");
    EXPECT_EQ(TrimKey(" \r\n"), "");
}

TEST(SettingsCheck, HourAndMinuteRanges) {
    // Hours are 0–23 in at most two digits: "007" is refused although its value is 7, and so is a
    // leading space, a sign or a letter.
    for (const char* hour : {"0", "00", "7", "23"}) EXPECT_TRUE(IsValidHour(hour)) << hour;
    for (const char* hour : {"", "24", "-1", "1a", "007", " 7"}) EXPECT_FALSE(IsValidHour(hour)) << hour;
    for (const char* minute : {"0", "45", "59"}) EXPECT_TRUE(IsValidMinute(minute)) << minute;
    // A trailing space makes the minute invalid, as does 60 or an empty text.
    for (const char* minute : {"60", "", "5 "}) EXPECT_FALSE(IsValidMinute(minute)) << minute;
}

}  // namespace
}  // namespace tv
