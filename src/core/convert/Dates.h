#pragma once
// Reading and writing quote dates in the user's output date format, and the
// eight-digit sort keys (YYYYMMDD) the date sort works with.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Guarded.h"

namespace tv {

// The 23 output date formats the settings offer, in the order offered.
inline constexpr std::array<std::string_view, 23> kOutputDateFormats = {
    "DD MMM YYYY", "DD MM YY",   "DDMMYYYY",   "DD/MM/YY",   "DD/MM/YYYY", "DD/MMM/YYYY", "DD-MM-YY",  "DD-MM-YYYY",
    "DD-MMM-YYYY", "MMDDYY",     "MM/DD/YY",   "MM/DD/YYYY", "MM-DD-YYYY", "MM-DD-YY",    "YYYYMMDD",  "YYMMDD",
    "YY/MM/DD",    "YYYY/MM/DD", "YYYY-MM-DD", "YY.MM.DD",   "YYYY.MM.DD", "MM.DD.YYYY",  "DD.MM.YYYY"};

inline constexpr std::string_view kEnglishMonths = "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec";
inline constexpr std::string_view kDutchMonths = "Jan,Feb,Mrt,Apr,Mei,Jun,Jul,Aug,Sep,Okt,Nov,Dec";

// Which abbreviations "MMM" is written with.
enum class MonthNames { English, Dutch };

// The month names that go with the interface language ("Nederlands": Dutch).
MonthNames MonthNamesForLanguage(std::string_view language);

// A date format taken apart: three letter groups ("DD", "MM", "MMM", "YY",
// "YYYY", upper case) and the one separator between them (0 when compact).
struct DateLayout {
    std::array<std::string, 3> groups;
    char separator = 0;
};

// Nothing when the text is not three such groups, one each of day, month and
// year, with one separator character or none.
std::optional<DateLayout> ParseDateLayout(std::string_view format);

// Reads dateText as a date in inFormat and writes it in outFormat into
// result. Two-digit years below 80 are 20xx, others 19xx. A month name
// (English or Dutch, any letter case) read from a "MMM" format counts as its
// month number. A date that does not fit its format gives empty parts (for
// example "//" for "MM/DD/YY"). Returns false, with result unchanged, for an
// empty date, "N/A" (result then is the date itself), an output format
// without a rule, or an error (reported as "ConvertBas.ConvertDatum").
bool ConvertDate(std::string_view inFormat, std::string_view outFormat, std::string_view dateText, std::string& result,
                 ErrorSink& errors, MonthNames names = MonthNames::English);

// ConvertDate for many dates of the same two formats: the formats are read
// once. Gives the same result as ConvertDate; false where it is false
// (without reporting: the caller counts what it cannot read).
class DateConverter {
public:
    DateConverter(std::string_view inFormat, std::string_view outFormat, MonthNames names = MonthNames::English);
    bool Convert(std::string_view dateText, std::string& result) const;

private:
    std::optional<DateLayout> in_, out_;
    MonthNames names_;
};

// The sort key YYYYMMDD of a date in format; empty for "N/A". Two-digit
// years above 80 are 19xx, others 20xx. Dates that cannot be read give a key
// of what could be read.
std::string Convert2YYYYMMDD(std::string_view dateText, std::string_view format, ErrorSink& errors);

// The same for many dates of one format: the format is read once.
class DateKeyReader {
public:
    explicit DateKeyReader(std::string_view format);
    std::string Key(std::string_view dateText, ErrorSink& errors) const;

private:
    std::optional<DateLayout> layout_;
    bool monthName_ = false;
};

// In every line holding the delimiter, the sort key in field column is
// written back as a date in format.
void ConvertBack2DateFormat(std::vector<std::string>& lines, std::string_view format, std::size_t column,
                            std::string_view delimiter, ErrorSink& errors, MonthNames names = MonthNames::English);

// "01" to "12" for an English or Dutch month abbreviation, any letter case;
// "01" for a text found in neither list.
std::string ConvertMonthString2Int(std::string_view monthName, ErrorSink& errors);

}  // namespace tv
