/*
 * Turns standard quote lines into warnings in two passes. The first pass parses each line, judges
 * it on its own for prices, range and volume, and drops later copies of a date. The second pass
 * compares each kept quote with the one kept before it for order, gaps and close jumps. Because
 * warnings are appended in the order they are found, the result is not sorted by date: every
 * per-line warning comes before the warnings about order, gaps and jumps. ProblemText only maps a
 * problem to its text in the interface language.
 */
#include "report/QuoteChecks.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "base/DayNumber.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace {

// More weekdays than this without a quote is a gap (a long holiday weekend
// plus a holiday stays below it).
constexpr long kLongestQuietWeekdays = 5;
// A close that differs from the earlier close by more than this fraction is a possible split. For
// example, 10.0 to 14.5 is +45 % and 10.0 to 5.9 is −41 %; both are flagged.
constexpr double kSplitJump = 0.40;

// One parsed line. date is a view into the line handed to ReadQuote, so it is valid only while
// that text lives. day is the number ParseIsoDate gives, and it is used for duplicates, order and
// gaps.
struct Quote {
    long day = 0;
    std::string_view date;
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
};

// Accepts a field only when from_chars reads all of it as a finite double. "12.5" gives 12.5,
// while "12.5x", "" and "inf" give nothing.
std::optional<double> Number(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Fewer than seven fields, a date that ParseIsoDate rejects, or any of the five parsed numbers
// being unreadable gives nothing. The sixth field, the repeated close, is split off but never
// parsed.
std::optional<Quote> ReadQuote(std::string_view line) {
    std::string_view fields[7];
    std::size_t count = 0, start = 0;
    while (count < 7) {
        const auto comma = line.find(',', start);
        fields[count++] = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count != 7 || line.find(',', start) != std::string_view::npos) return std::nullopt;
    const auto day = ParseIsoDate(fields[0]);
    const auto open = Number(fields[1]), high = Number(fields[2]), low = Number(fields[3]), close = Number(fields[4]),
               volume = Number(fields[6]);
    if (!day || !open || !high || !low || !close || !volume) return std::nullopt;
    return Quote{*day, fields[0], *open, *high, *low, *close, *volume};
}

// Weekdays strictly between two day numbers (first < last).
long WeekdaysBetween(long first, long last) {
    // Walks day by day, so the cost grows with the distance. Days whose WeekdayOf is 0 or 6 are
    // not counted, so quotes one week apart have at most five counted days between them and raise
    // no gap.
    long count = 0;
    for (long day = first + 1; day < last; ++day) {
        const int weekday = WeekdayOf(day);
        if (weekday != 0 && weekday != 6) ++count;
    }
    return count;
}

// Once high is below low, only the non-positive price warning can still come; open, close and
// volume are all skipped by the early return.
void CheckOne(const Quote& q, std::vector<QuoteWarning>& out) {
    const std::string date(q.date);
    if (q.open <= 0 || q.high <= 0 || q.low <= 0 || q.close <= 0) out.push_back({date, QuoteProblem::PriceNotPositive});
    if (q.high < q.low) {
        out.push_back({date, QuoteProblem::HighBelowLow});
        return;  // the range is meaningless, so open and close are not judged against it
    }
    if (q.open < q.low || q.open > q.high) out.push_back({date, QuoteProblem::OpenOutsideRange});
    if (q.close < q.low || q.close > q.high) out.push_back({date, QuoteProblem::CloseOutsideRange});
    if (q.volume < 0) out.push_back({date, QuoteProblem::NegativeVolume});
}

}  // namespace

// Duplicates are found by day number, not by text.
std::vector<QuoteWarning> CheckQuotes(const std::vector<std::string_view>& lines) {
    std::vector<QuoteWarning> out;
    std::vector<Quote> quotes;
    std::unordered_set<long> seen;
    seen.reserve(lines.size());
    for (const auto line : lines) {
        if (line.empty()) continue;
        const auto quote = ReadQuote(line);
        if (!quote) {
            // An unreadable line is reported under its text up to the first comma, or the whole
            // line when it has none, which need not be a date.
            out.push_back({std::string(line.substr(0, line.find(','))), QuoteProblem::Unreadable});
            continue;
        }
        CheckOne(*quote, out);
        // The first copy of a date is kept. A later copy is still checked on its own but takes no
        // part in the comparisons below.
        if (!seen.insert(quote->day).second) {
            out.push_back({std::string(quote->date), QuoteProblem::DuplicateDate});
            continue;  // a second copy says nothing new about order, gaps or jumps
        }
        quotes.push_back(*quote);
    }
    // With fewer than two kept quotes there is no neighbour to compare against.
    if (quotes.size() < 2) return out;

    // The direction is the one of the first and the last date; a date that
    // steps against it is out of order.
    const bool ascending = quotes.front().day <= quotes.back().day;
    // Each quote is compared only with the one kept just before it. For ascending days 1, 3, 2, 4,
    // day 2 is out of order and skips the gap and jump checks, but it still serves as the
    // neighbour of day 4.
    for (std::size_t i = 1; i < quotes.size(); ++i) {
        const Quote& before = quotes[i - 1];
        const Quote& now = quotes[i];
        // Equal days cannot meet here because duplicates were dropped, so a step whose direction
        // differs from the file's direction is out of order.
        if ((now.day < before.day) == ascending) {
            out.push_back({std::string(now.date), QuoteProblem::OutOfOrder});
            continue;
        }
        // Ordering the pair by time keeps WeekdaysBetween's first < last in files of either
        // direction.
        const long first = ascending ? before.day : now.day;
        const long last = ascending ? now.day : before.day;
        if (WeekdaysBetween(first, last) > kLongestQuietWeekdays)
            out.push_back({std::string(now.date), QuoteProblem::Gap});
        // The jump is measured forward in time, from the earlier close.
        const double earlier = ascending ? before.close : now.close;
        const double later = ascending ? now.close : before.close;
        // Requiring earlier > 0 avoids dividing by zero or a negative close. With an earlier close
        // of 20 and a later close of 11, |0.55 − 1| = 0.45 > 0.40, so the warning is flagged at
        // the later quote's date.
        if (earlier > 0 && std::fabs(later / earlier - 1.0) > kSplitJump)
            out.push_back({std::string(ascending ? now.date : before.date), QuoteProblem::PossibleSplit});
    }
    return out;
}

// Each problem has its own text id. A value outside the listed enumerators falls through to an
// empty string.
std::string ProblemText(QuoteProblem problem, std::string_view language) {
    switch (problem) {
        case QuoteProblem::Unreadable:
            return OwnText("Check.Unreadable", language);
        case QuoteProblem::HighBelowLow:
            return OwnText("Check.HighBelowLow", language);
        case QuoteProblem::OpenOutsideRange:
            return OwnText("Check.OpenOutsideRange", language);
        case QuoteProblem::CloseOutsideRange:
            return OwnText("Check.CloseOutsideRange", language);
        case QuoteProblem::PriceNotPositive:
            return OwnText("Check.PriceNotPositive", language);
        case QuoteProblem::NegativeVolume:
            return OwnText("Check.NegativeVolume", language);
        case QuoteProblem::DuplicateDate:
            return OwnText("Check.DuplicateDate", language);
        case QuoteProblem::OutOfOrder:
            return OwnText("Check.OutOfOrder", language);
        case QuoteProblem::Gap:
            return OwnText("Check.Gap", language);
        case QuoteProblem::PossibleSplit:
            return OwnText("Check.PossibleSplit", language);
        case QuoteProblem::LeftOutMissing:
            return OwnText("Check.LeftOutMissing", language);
        case QuoteProblem::LeftOutNotANumber:
            return OwnText("Check.LeftOutNotANumber", language);
        case QuoteProblem::LeftOutOutOfRange:
            return OwnText("Check.LeftOutOutOfRange", language);
    }
    return {};
}

}  // namespace tv
