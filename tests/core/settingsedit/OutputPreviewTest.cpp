/*
 * Tests three helpers of the settings editor. PreviewLines renders the first output lines from a
 * fixed set of sample quotes through the edited Settings. FileNameExample builds the example file
 * name from the ticked name parts. ServiceWebPage picks a service's web page.
 */
#include <gtest/gtest.h>

#include "settingsedit/FileNameExample.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "settingsedit/OutputPreview.h"
#include "settingsedit/ServicePages.h"

namespace tv {
namespace {

// change edits freshly constructed default Settings; expected holds the exact preview lines, and
// an empty list means the settings were refused.
struct PreviewCase {
    const char* name;
    void (*change)(Settings&);
    std::vector<std::string> expected;
};

TEST(OutputPreview, FirstLinesInTheChosenLayout) {
    const PreviewCase cases[] = {
        {"columns, date format and delimiter",
         [](Settings& s) {
             // The three sample quotes come newest date first unless ascending dates are asked
             // for.
             s.strOutputFormat = "Code,0,Date,1,Close,2,Volume,3,";
             s.strOutputDateFormat = "YYYYMMDD";
             s.strDelimiter = ";";
         },
         {"ASML.AS;20240306;897.25;487920", "ASML.AS;20240305;891.4;604150", "ASML.AS;20240304;878.9;512300"}},
        {"ascending dates, code extension removed, decimal comma keeps the date's dots",
         [](Settings& s) {
             s.strOutputFormat = "Date,0,Code,1,Close,2,";
             // With a decimal comma, only the prices turn their dots into commas; the dots of this
             // date format stay.
             s.strOutputDateFormat = "DD.MM.YYYY";
             s.strDelimiter = ";";
             s.bDecimalDot = false;
             s.bAscendingDates = true;
             // A "1" strips the extension after the dot from the code, so "ASML.AS" is shown as
             // "ASML".
             s.removeCodeExtension = "1";
         },
         {"04.03.2024;ASML;878,9", "05.03.2024;ASML;891,4", "06.03.2024;ASML;897,25"}},
        {"header first, then two quotes; fixed text and names",
         [](Settings& s) {
             s.strOutputFormat = "Name,1,Text,0,TextField,D,";
             // The header takes one of the three preview lines, leaving room for two quotes.
             s.bAddHeader = true;
             s.strHeaderText = "T,N";
         },
         {"T,N", "D,ASML Holding", "D,ASML Holding"}},
        {"invalid layout gives nothing", [](Settings& s) { s.strOutputFormat = "Code,1,"; }, {}},
        {"empty delimiter gives nothing", [](Settings& s) { s.strDelimiter = ""; }, {}},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases change only one setting, so the defaults alone must give a valid
        // layout and a delimiter.
        Settings settings;
        c.change(settings);
        EXPECT_EQ(PreviewLines(settings), c.expected);
    }
}

// The parts go date, code, name, joined by " - ". The list name stands only alone; combining it
// with the code, or ticking nothing, gives no example.
TEST(FileNameExample, PartsInFileNameOrder) {
    struct Case {
        bool code, name, date, list;
        std::optional<std::string> expected;
    } cases[] = {
        {true, false, false, false, "MCD"},
        {false, true, false, false, "McDonald"},
        {true, true, false, false, "MCD - McDonald"},
        {false, false, true, false, "2024-03-06"},
        {true, false, true, false, "2024-03-06 - MCD"},
        {false, true, true, false, "2024-03-06 - McDonald"},
        {true, true, true, false, "2024-03-06 - MCD - McDonald"},
        {false, false, false, true, "US Dow"},
        {true, false, false, true, std::nullopt},
        {false, false, false, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameExample(c.code, c.name, c.date, c.list, "2024-03-06", "US Dow"), c.expected);
    // An empty list name falls back to "Amsterdam".
    EXPECT_EQ(FileNameExample(false, false, false, true, "2024-03-06", ""), "Amsterdam");
}

TEST(ServicePages, AlphaVantagePlanChoosesThePage) {
    // The premium flag changes the page for this source only; kTiingoSource gives the same page
    // either way.
    EXPECT_EQ(ServiceWebPage(kAlphaVantageSource, false), "https://www.alphavantage.co/");
    EXPECT_EQ(ServiceWebPage(kAlphaVantageSource, true), "https://www.alphavantage.co/premium/");
    EXPECT_EQ(ServiceWebPage(kTiingoSource, true), "https://www.tiingo.com/");
}

}  // namespace
}  // namespace tv
