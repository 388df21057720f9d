/*
 * Checks CheckQuotes on short lists of quote lines, each a date followed by open, high, low and
 * close, a further price and a volume. Check cuts every warning down to its date and problem, so
 * each case compares its whole expected list at once. A second test makes sure each problem has
 * English text that differs from its Dutch text.
 */
#include "report/QuoteChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// The defaulted == lets EXPECT_EQ compare whole vectors of these two facts.
struct Found {
    std::string date;
    QuoteProblem problem;
    bool operator==(const Found&) const = default;
};

std::vector<Found> Check(const std::vector<std::string_view>& lines) {
    std::vector<Found> found;
    for (const auto& warning : CheckQuotes(lines)) found.push_back({warning.date, warning.problem});
    return found;
}

// Lets gtest print a Found in a failure message as date/number instead of raw bytes.
void PrintTo(const Found& f, std::ostream* os) { *os << f.date << "/" << static_cast<int>(f.problem); }

// 2024-03-04 is a Monday.
TEST(QuoteChecks, EachProblemOnTheDateItConcerns) {
    struct Case {
        const char* what;
        std::vector<std::string_view> lines;
        std::vector<Found> expected;
    };
    // The gap cases run from a Friday to the Monday a week later. That leaves five weekdays
    // between, which is no gap, and one day more makes six, which flags the later date. Halving
    // the close (10 to 5) counts as a split, while a 40 % rise does not. Among the unreadable
    // lines, an impossible date, a word for a price and a line with six fields are each named by
    // their date. The empty line gives no warning, and the two unreadable lines of one day raise
    // no duplicate-date warning.
    const Case cases[] = {
        {"sound quotes, ascending over a weekend",
         {"2024-03-07,10,11,9,10.5,10.5,100", "2024-03-08,10.5,11,10,10.8,10.8,200",
          "2024-03-11,10.8,11.2,10.1,11,11,300"},
         {}},
        {"sound quotes, descending", {"2024-03-08,10.5,11,10,10.8,10.8,200", "2024-03-07,10,11,9,10.5,10.5,100"}, {}},
        {"high below low", {"2024-03-04,10,9,11,10,10,5"}, {{"2024-03-04", QuoteProblem::HighBelowLow}}},
        {"open above high", {"2024-03-04,12,11,9,10,10,5"}, {{"2024-03-04", QuoteProblem::OpenOutsideRange}}},
        {"close below low", {"2024-03-04,10,11,9,8.99,8.99,5"}, {{"2024-03-04", QuoteProblem::CloseOutsideRange}}},
        {"zero price", {"2024-03-04,0,11,0,10,10,5"}, {{"2024-03-04", QuoteProblem::PriceNotPositive}}},
        {"negative volume", {"2024-03-04,10,11,9,10,10,-1"}, {{"2024-03-04", QuoteProblem::NegativeVolume}}},
        {"same date twice",
         {"2024-03-04,10,11,9,10,10,5", "2024-03-04,10,11,9,10,10,5"},
         {{"2024-03-04", QuoteProblem::DuplicateDate}}},
        {"a date against the direction",
         {"2024-03-04,10,11,9,10,10,5", "2024-03-06,10,11,9,10,10,5", "2024-03-05,10,11,9,10,10,5",
          "2024-03-07,10,11,9,10,10,5"},
         {{"2024-03-05", QuoteProblem::OutOfOrder}}},
        {"five weekdays missing is no gap", {"2024-03-01,10,11,9,10,10,5", "2024-03-11,10,11,9,10,10,5"}, {}},
        {"six weekdays missing is a gap",
         {"2024-03-01,10,11,9,10,10,5", "2024-03-12,10,11,9,10,10,5"},
         {{"2024-03-12", QuoteProblem::Gap}}},
        {"close up 40 % is no split", {"2024-03-04,10,14,9,10,10,5", "2024-03-05,14,14,9,14,14,5"}, {}},
        {"close halves: a split, on the later date also in a descending file",
         {"2024-03-05,5,5.5,4.5,5,5,5", "2024-03-04,10,11,9,10,10,5"},
         {{"2024-03-05", QuoteProblem::PossibleSplit}}},
        {"unreadable lines are named and skipped",
         {"2024-02-30,10,11,9,10,10,5", "2024-03-04,ten,11,9,10,10,5", "2024-03-04,10,11,9,10,10", "",
          "2024-03-05,10,11,9,10,10,5"},
         {{"2024-02-30", QuoteProblem::Unreadable},
          {"2024-03-04", QuoteProblem::Unreadable},
          {"2024-03-04", QuoteProblem::Unreadable}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SCOPED_TRACE adds the case's text to a failure, since all cases share this one
        // assertion.
        EXPECT_EQ(Check(c.lines), c.expected);
    }
}

TEST(QuoteChecks, EveryReasonInBothLanguages) {
    // Walks each enum value from 0 up to PossibleSplit, so the values must be consecutive. An
    // English text beginning with "Check." fails, and so does one equal to its Dutch text.
    for (int i = 0; i <= static_cast<int>(QuoteProblem::PossibleSplit); ++i) {
        const auto problem = static_cast<QuoteProblem>(i);
        const std::string english = ProblemText(problem, "English");
        const std::string dutch = ProblemText(problem, "Nederlands");
        EXPECT_FALSE(english.starts_with("Check.")) << i;
        EXPECT_NE(english, dutch) << i;
    }
    EXPECT_EQ(ProblemText(QuoteProblem::PossibleSplit, "English"), "possible split: check adjusted data");
}

}  // namespace
}  // namespace tv
