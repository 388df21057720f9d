#include "convert/Sorting.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/RecordingUserInterface.h"
#include "support/RecordingErrorSink.h"

namespace tv {
namespace {

Settings SortSettings(bool ascending) {
    Settings s;
    s.strOutputFormat = "Code,0,Date,1,Close,2,";
    s.strOutputDateFormat = "MM/DD/YY";
    s.strDelimiter = ",";
    s.bAscendingDates = ascending;
    return s;
}

struct SortCase {
    const char* name;
    bool ascending;
    const char* input;
    const char* expected;
};

class SortQuotedataTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortQuotedataTest, PutsLinesInDateOrder) {
    const SortCase& c = GetParam();
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    std::string text = c.input;
    EXPECT_TRUE(SortQuotedata(text, SortSettings(c.ascending), ui, errors));
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(errors.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortQuotedataTest,
    ::testing::Values(SortCase{"Ascending", true, "A,03/08/24,1\r\nA,03/07/24,2\r\nA,03/06/24,3",
                               "A,03/06/24,3\r\nA,03/07/24,2\r\nA,03/08/24,1"},
                      SortCase{"Descending", false, "A,03/06/24,3\r\nA,03/08/24,1", "A,03/08/24,1\r\nA,03/06/24,3"},
                      SortCase{"TwoSwapped", true, "A,03/08/24,1\r\nA,03/07/24,2", "A,03/07/24,2\r\nA,03/08/24,1"},
                      // Already in order: the text stays exactly as written (no rewriting of 3/7/24).
                      SortCase{"InOrderKeepsText", true, "A,3/6/24,3\r\nA,3/7/24,2", "A,3/6/24,3\r\nA,3/7/24,2"},
                      // A code or name holding "close" is a quote line like any other.
                      SortCase{"WordCloseIsNoHeader", true, "CLOSE,03/08/24,1\r\nclosed,03/07/24,2",
                               "closed,03/07/24,2\r\nCLOSE,03/08/24,1"},
                      SortCase{"CenturyOrder", true, "A,01/02/05,1\r\nA,12/31/99,2", "A,12/31/99,2\r\nA,01/02/05,1"},
                      SortCase{"BlankLinesRemoved", true, "\r\nA,03/08/24,1\r\n\r\nA,03/07/24,2\r\n",
                               "A,03/07/24,2\r\nA,03/08/24,1"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SortQuotedata, HeaderStaysFirst) {
    Settings s = SortSettings(true);
    s.bAddHeader = true;
    s.strHeaderText = "Ticker,Date,Close";
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    std::string text = "Ticker,Date,Close\r\nA,03/08/24,1\r\nA,03/07/24,2";
    SortQuotedata(text, s, ui, errors);
    EXPECT_EQ(text, "Ticker,Date,Close\r\nA,03/07/24,2\r\nA,03/08/24,1");
    // A piece without the header line is sorted whole.
    text = "A,03/08/24,1\r\nA,03/07/24,2";
    SortQuotedata(text, s, ui, errors);
    EXPECT_EQ(text, "A,03/07/24,2\r\nA,03/08/24,1");
}

TEST(SortQuotedata, DotSeparatedDatesAreSorted) {
    Settings s = SortSettings(true);
    s.strOutputDateFormat = "DD.MM.YYYY";
    s.strDelimiter = ";";
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    std::string text = "A;08.03.2024;1\r\nA;07.03.2024;2\r\nA;01.12.2023;3";
    SortQuotedata(text, s, ui, errors);
    EXPECT_EQ(text, "A;01.12.2023;3\r\nA;07.03.2024;2\r\nA;08.03.2024;1");
}

TEST(SortQuotedata, LineWithoutDelimiterStopsSortWithMessage) {
    Settings s = SortSettings(true);
    s.strDelimiter = ";";
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    std::string text = "A;03/08/24;1\r\nA,03/07/24,2";
    SortQuotedata(text, s, ui, errors);
    EXPECT_EQ(text, "A;03/08/24;1\r\nA,03/07/24,2");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Not all lines can be sorted because of incompatible delimiter ';'");
}

TEST(SortQuotedata, NotAvailableDateIsLeftOutOfSortedResult) {
    test::RecordingUserInterface ui;
    test::RecordingErrorSink errors;
    std::string text = "A,03/08/24,1\r\nA,N/A,9\r\nA,03/07/24,2";
    SortQuotedata(text, SortSettings(true), ui, errors);
    EXPECT_EQ(text, "A,03/07/24,2\r\nA,03/08/24,1");
}

// Long texts go through the quicksort; no line is lost or doubled.
TEST(SortQuotedata, LargeTextKeepsEveryLine) {
    for (bool ascending : {true, false}) {
        std::string text;
        std::vector<std::string> expected;
        const int n = 997;
        for (int i = 0; i < n; ++i) {
            const int day = (i * 389) % n;  // a permutation of 0..n-1
            const int year = 2000 + day / 336, month = day % 336 / 28 + 1, dom = day % 28 + 1;
            if (!text.empty()) text += "\r\n";
            text += fmt::format("X,{:02}/{:02}/{:02},{}", month, dom, year % 100, day);
        }
        for (int k = 0; k < n; ++k) {
            const int day = ascending ? k : n - 1 - k;
            const int year = 2000 + day / 336, month = day % 336 / 28 + 1, dom = day % 28 + 1;
            expected.push_back(fmt::format("X,{:02}/{:02}/{:02},{}", month, dom, year % 100, day));
        }
        test::RecordingUserInterface ui;
        test::RecordingErrorSink errors;
        SortQuotedata(text, SortSettings(ascending), ui, errors);
        std::string joined;
        for (const auto& line : expected) joined += (joined.empty() ? "" : "\r\n") + line;
        EXPECT_EQ(text, joined);
    }
}

TEST(InsertSort, EqualKeysKeepTheirOrder) {
    std::vector<SortSlot> slots = {{"20240102", "b1"}, {"20240101", "a"}, {"20240102", "b2"}};
    InsertSort(slots, 0, 2, true);
    EXPECT_EQ(slots[0].line, "a");
    EXPECT_EQ(slots[1].line, "b1");
    EXPECT_EQ(slots[2].line, "b2");
}

}  // namespace
}  // namespace tv
