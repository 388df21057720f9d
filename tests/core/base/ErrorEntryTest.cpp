/*
 * Tests the text builders for one error-log entry. MakeErrorText writes the procedure, error
 * number and description, checkpoint and optional details, and FormatLongDate writes the entry's
 * date. MakeVersionLine, MakeSourceLine and MakeContextLines write the program version and the run
 * settings taken from an ErrorContext. Every line ends in CR LF.
 */
#include "base/ErrorEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using namespace std::chrono;

TEST(ErrorEntry, ErrorTextLinesWithCheckpointAndDetails) {
    struct Case {
        int checkpoint;
        std::string details;
        std::string expected;
    };
    // A checkpoint of zero or more gets a blank where a minus sign would stand, so -1 prints as
    // "iPos = -1" and 20 as "iPos =  20". Details get a line of their own only when non-empty.
    const std::vector<Case> cases = {
        {0, "", "Sub-procedure: MainBas.CountDelimters\r\nError: 13; Type mismatch\r\niPos =  0\r\n"},
        {20, "", "Sub-procedure: MainBas.CountDelimters\r\nError: 13; Type mismatch\r\niPos =  20\r\n"},
        {-1, "", "Sub-procedure: MainBas.CountDelimters\r\nError: 13; Type mismatch\r\niPos = -1\r\n"},
        {5, "i=3", "Sub-procedure: MainBas.CountDelimters\r\nError: 13; Type mismatch\r\niPos =  5\r\ni=3\r\n"},
    };
    for (const auto& c : cases) {
        ErrorReport report{{13, "Type mismatch"}, "MainBas.CountDelimters", c.checkpoint, c.details};
        EXPECT_EQ(MakeErrorText(report), c.expected);
    }
}

TEST(ErrorEntry, LongDateNamesWeekdayAndMonth) {
    EXPECT_EQ(FormatLongDate(year{2026} / December / 13), "Sunday, 13 December 2026");
    EXPECT_EQ(FormatLongDate(year{2024} / February / 29), "Thursday, 29 February 2024");
}

TEST(ErrorEntry, VersionLineEndsInABlankWithoutComment) {
    ProgramVersion version{"tallyvane", 4, 2, 7, ""};
    // The blank after the version number stays even with no comment.
    EXPECT_EQ(MakeVersionLine(version), "tallyvane  release: 4.2.7 ");
    version.comment = "beta";
    EXPECT_EQ(MakeVersionLine(version), "tallyvane  release: 4.2.7 beta");
}

TEST(ErrorEntry, SourceLineNamesTheSelectedSource) {
    struct Case {
        std::string sourceName;
        std::string line;
    };
    // A named source is written with blanks around "=", an empty name as "Source=unknown" without
    // them.
    const std::vector<Case> cases = {
        {"Tiingo", "Source = Tiingo"},
        {"Market Data", "Source = Market Data"},
        {"Alpha Vantage", "Source = Alpha Vantage"},
        {"Market Stack", "Source = Market Stack"},
        {"EODHD", "Source = EODHD"},
        {"", "Source=unknown"},
    };
    for (const auto& c : cases) {
        ErrorContext context;
        context.sourceName = c.sourceName;
        EXPECT_EQ(MakeSourceLine(context), c.line);
    }
}

TEST(ErrorEntry, ContextLinesWithHistoricQuotesAndCompleteList) {
    ErrorContext context;
    context.sWindowsVersion = "Debian GNU/Linux 12 (bookworm)";
    context.todayChecked = false;
    context.historicChecked = true;
    context.startYear = "2024";
    context.startMonth = "01";
    context.startDay = "02";
    context.endYear = "2024";
    context.endMonth = "12";
    context.endDay = "31";
    context.completeListChecked = true;
    context.listCount = 12;
    context.sourceName = "Alpha Vantage";
    context.bCmdLine = true;
    const ProgramVersion version{"tallyvane", 1, 2, 3, ""};
    // Sections are parted by "--- ---" and check boxes print as 0 or 1. The start and end dates
    // are joined from their separate parts, and the list count gets the same leading blank as the
    // checkpoint. The block ends with a blank line and the settings banner.
    EXPECT_EQ(MakeContextLines(context, version),
              "--- ---\r\n"
              "tallyvane  release: 1.2.3 \r\n"
              "Debian GNU/Linux 12 (bookworm)\r\n"
              "--- ---\r\n"
              "Today=0\r\n"
              "Historic=1\r\n"
              "Start=2024-01-02\r\n"
              "End =2024-12-31\r\n"
              "--- ---\r\n"
              "Downloading complete list with  12 items.\r\n"
              "Source = Alpha Vantage\r\n"
              "--- ---\r\n"
              "Command line = True\r\n"
              "\r\n"
              "= = = = = = = S = E = T = T = I = N = G = S = = = = = = =\r\n");
}

TEST(ErrorEntry, NoDateLinesWithoutHistoricQuotesAndOneFundLine) {
    ErrorContext context;
    context.todayChecked = true;
    context.historicChecked = false;
    // startYear is filled in to show that the date lines depend on historicChecked alone, not on
    // whether dates are present.
    context.startYear = "2024";
    context.completeListChecked = false;
    context.selectedFund = "AAPL,Apple Inc";
    // A default ProgramVersion is enough, since only the other lines are searched.
    const std::string lines = MakeContextLines(context, ProgramVersion{});
    EXPECT_NE(lines.find("Today=1\r\nHistoric=0\r\n--- ---\r\n"), std::string::npos);
    EXPECT_EQ(lines.find("Start="), std::string::npos);
    EXPECT_EQ(lines.find("End ="), std::string::npos);
    // Without the complete list, the selected fund string is written as it stands.
    EXPECT_NE(lines.find("\r\nDownloading one fund: AAPL,Apple Inc\r\nSource=unknown\r\n"), std::string::npos);
    EXPECT_NE(lines.find("Command line = False\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tv
