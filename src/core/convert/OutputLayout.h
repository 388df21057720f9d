#pragma once
// The output layout read once from the settings: which field goes in which
// column, the date format, the delimiter, the decimal sign, the header and
// the file layout. The output lines, the date sort, the file names and the
// reader of written files all work from it, so the output format string is
// read in this one place with one rule: field names in their exact letter
// case, unknown names skipped, columns whole numbers from 0 to 13.
//
// Also the quote date as a typed value: read once from the standard quote
// line and written as text only where a file or a file name needs it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DayNumber.h"
#include "base/Guarded.h"
#include "convert/Dates.h"
#include "convert/OutputFormat.h"
#include "model/Settings.h"

namespace tv {

enum class FileLayout { OnePerStock, AllInOne, OnePerDate };

// The settings' file layout: one file per stock wins over all in one file.
FileLayout FileLayoutOf(const Settings& settings);

struct QuoteFileLayout {
    ColumnMap columns;  // every field in its column, as the output lines place them
    // The first column of each field (standard index), -1 when not written.
    std::array<std::int16_t, kTextIndex + 1> columnOf{};
    std::array<bool, kOutputColumns> numberColumn{};  // columns of prices and volumes
    std::string dateFormat;                           // as set, e.g. "MM/DD/YY"
    std::optional<DateLayout> dateLayout;             // nothing: no rule, dates stay "YYYY-MM-DD"
    MonthNames monthNames = MonthNames::English;
    std::string delimiter;
    bool decimalDot = true;
    bool addHeader = false;
    std::string headerText;
    bool ascendingDates = false;
    FileLayout files = FileLayout::OnePerStock;
    std::string language;  // of the messages about the files

    int ColumnOf(int standardIndex) const;
};

// The layout of the settings, or the fault that makes it unusable: a column
// that is not a whole number (error 13) or one outside 0 to 13 (error 9).
struct LayoutReading {
    std::optional<QuoteFileLayout> layout;
    ErrorInfo fault;  // number and text for the error log, when there is no layout
};
LayoutReading ReadQuoteFileLayout(const Settings& settings);

// The items of an output format string that name a field, with their column
// text as written, and the fixed text (index kFixedTextItem), in their
// order; unknown names and an odd last item are left out. The one reader of
// the string: every other use of it goes through this.
inline constexpr int kFixedTextItem = -2;  // not -1, which no field has
struct OutputFormatItem {
    int index;  // standard index of the field, or kFixedTextItem
    std::string_view name;
    std::string_view value;
};
std::vector<OutputFormatItem> OutputFormatItems(std::string_view outputFormat);

// Only the columns of an output format string (columns, columnOf and
// numberColumn of the layout; the rest stays as a fresh layout has it), or
// the fault, as ReadQuoteFileLayout reads them.
LayoutReading ReadOutputColumns(std::string_view outputFormat);

// The same, throwing the fault as an AppError (for callers inside a trap).
QuoteFileLayout QuoteFileLayoutOf(const Settings& settings);

// A quote date of a standard line, "YYYY-MM-DD" with a real date of the
// years 1000 to 9999; nothing for any other text (those dates keep going
// the way of text).
std::optional<CivilDate> TypedQuoteDate(std::string_view isoText);

// The date as the output files show it, in the layout's date format.
std::string ShownDate(const CivilDate& date, const QuoteFileLayout& layout);

// The sort key YYYYMMDD the date sort gives the shown date: a two-digit year
// of the format reads as 1981 to 2080, as the sort always read it.
long SortKeyOfDate(const CivilDate& date, const QuoteFileLayout& layout);

// The date part of a per-date file name: year, month and day with "-"; a
// month name of the date format stays the month name ("2024-Mar-07"). A
// two-digit year of the format reads as 1980 to 2079, as the name always did.
std::string FileDateOfDate(const CivilDate& date, const QuoteFileLayout& layout);

}  // namespace tv
