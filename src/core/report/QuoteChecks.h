#pragma once
// Plausibility checks on the quotes of one fund, so a person sees at a glance
// whether what arrived looks sound. The checks read standard quote lines
// ("YYYY-MM-DD,open,high,low,close,close,volume") and never change them.

#include <string>
#include <string_view>
#include <vector>

namespace tv {

enum class QuoteProblem {
    Unreadable,  // not seven fields, no real date or a price that is no number
    HighBelowLow,
    OpenOutsideRange,  // open not within low ... high
    CloseOutsideRange,
    PriceNotPositive,  // a price of zero or below
    NegativeVolume,
    DuplicateDate,
    OutOfOrder,     // the dates do not follow one direction
    Gap,            // more than five weekdays without a quote
    PossibleSplit,  // the close jumps by more than 40 % from one quote to the next
    // A line of the service's answer that the conversion left out.
    LeftOutMissing,     // a price or the volume is missing
    LeftOutNotANumber,  // a price or the volume is no finite decimal number (NaN, inf, 0x1p3, 1.2.3)
    LeftOutOutOfRange,  // a number too large or too small for a price or volume (1e308, 1e-320)
};

struct QuoteWarning {
    std::string date;  // the date the warning concerns ("YYYY-MM-DD"), as in the line
    QuoteProblem problem = QuoteProblem::Unreadable;
    std::string detail{};  // for a left-out line: the field and its value ("high: inf")
};

// Checks the lines of one fund in the order they stand (ascending or
// descending by date, as the files are written). Empty lines are skipped.
std::vector<QuoteWarning> CheckQuotes(const std::vector<std::string_view>& lines);

// The reason of a warning in the interface language.
std::string ProblemText(QuoteProblem problem, std::string_view language);

}  // namespace tv
