/*
 * Reads the output format string into a QuoteFileLayout and turns typed quote dates into the texts
 * the output needs. OutputFormatItems splits the string into name and column pairs, and
 * ReadOutputColumns checks the columns and fills the column map, columnOf and numberColumn.
 * ReadQuoteFileLayout adds the remaining settings to that, and QuoteFileLayoutOf throws its fault
 * instead. ShownDate, SortKeyOfDate and FileDateOfDate all work from the layout's dateLayout and
 * fall back to ISO order when it is empty. Their two-digit-year rules differ: 1981 to 2080 for the
 * sort key, 1980 to 2079 for file names.
 */
#include "convert/OutputLayout.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/TextLines.h"
#include "convert/OutputPresets.h"
#include "convert/TextScan.h"

namespace tv {
namespace {

// Compared in exact case, like the field names.
constexpr std::string_view kTextFieldName = "TextField";

// Standard index of a field name of the output format (exact letter case).
int IndexOfFieldName(std::string_view name) {
    // Only these ten names are fields. "date" or "CLOSE" give -1 and are skipped.
    static constexpr std::array<std::pair<std::string_view, int>, 10> kNames = {{
        {"Date", kDateIndex},
        {"Open", kOpenIndex},
        {"High", kHighIndex},
        {"Low", kLowIndex},
        {"Close", kCloseIndex},
        {"OI", kOiIndex},
        {"Volume", kVolumeIndex},
        {"Name", kNameIndex},
        {"Code", kCodeIndex},
        {"Text", kTextIndex},
    }};
    for (const auto& [text, index] : kNames)
        if (text == name) return index;
    return -1;
}

// A column: blanks around it allowed, at most four digits.
std::optional<int> ColumnNumber(std::string_view text) {
    // Blanks are trimmed first, so " 12 " gives 12. "-3" is read here and refused later by the
    // range check.
    std::string_view digits = TrimBlanks(text);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    // The four-digit limit, checked after the minus sign is removed, keeps the value far inside
    // int; "12345" gives nothing.
    if (!IsDigits(digits) || digits.size() > 4) return std::nullopt;
    const int value = static_cast<int>(LeadingNumber(digits));
    return negative ? -value : value;
}

// OI is not counted, so only prices and volume columns get a decimal comma.
bool IsNumberField(int index) {
    return index == kOpenIndex || index == kHighIndex || index == kLowIndex || index == kCloseIndex ||
           index == kVolumeIndex;
}

std::string_view MonthName(int month, MonthNames names) {
    const std::string_view list = names == MonthNames::Dutch ? kDutchMonths : kEnglishMonths;
    // Each month name takes four characters of the list and three are used: March is read from
    // offset 8.
    return list.substr(static_cast<std::size_t>(month - 1) * 4, 3);
}

bool HasGroup(const DateLayout& layout, std::string_view group) {
    return std::find(layout.groups.begin(), layout.groups.end(), group) != layout.groups.end();
}

}  // namespace

FileLayout FileLayoutOf(const Settings& settings) {
    // When both flags are set, one file per stock is chosen; with neither, one file per date.
    if (settings.bOneFilePerStock) return FileLayout::OnePerStock;
    return settings.bAllInOne ? FileLayout::AllInOne : FileLayout::OnePerDate;
}

int QuoteFileLayout::ColumnOf(int standardIndex) const {
    // Indices outside the array, such as kFixedTextItem, read as not written.
    if (standardIndex < 0 || standardIndex >= static_cast<int>(columnOf.size())) return -1;
    return columnOf[static_cast<std::size_t>(standardIndex)];
}

std::vector<OutputFormatItem> OutputFormatItems(std::string_view outputFormat) {
    std::vector<OutputFormatItem> out;
    std::vector<std::string_view> items;
    SplitFields(outputFormat, ',', items);
    // Items are taken two at a time, so an odd last item is dropped: "Date,0,Close" keeps only
    // Date.
    for (std::size_t k = 0; k + 1 < items.size(); k += 2) {
        const std::string_view name = items[k];
        const std::string_view value = items[k + 1];
        // TextField is tested before the field names, and its value can be any text.
        if (name == kTextFieldName) {
            out.push_back({kFixedTextItem, name, value});
            continue;
        }
        const int index = IndexOfFieldName(name);
        // Unknown names are skipped without a fault.
        if (index >= 0) out.push_back({index, name, value});
    }
    return out;
}

LayoutReading ReadOutputColumns(std::string_view outputFormat) {
    LayoutReading reading;
    QuoteFileLayout layout;
    // Every field starts at -1, and a field the format names gets its column below.
    layout.columnOf.fill(-1);
    for (const auto& [index, name, value] : OutputFormatItems(outputFormat)) {
        if (index == kFixedTextItem) {
            // A later TextField overwrites an earlier one.
            layout.columns.fixedText = value == "HH:MM" ? "00:00" : std::string(value);
            continue;
        }
        const std::optional<int> column = ColumnNumber(value);
        // The first bad column ends the reading; layout stays empty and only the fault is set.
        if (!column) {
            reading.fault = {13, "Type mismatch: the output format gives " + std::string(name) + " the column '" +
                                     std::string(value) + "', which is not a number"};
            return reading;
        }
        // Negative columns and columns from 14 up give error 9.
        if (*column < 0 || *column >= kOutputColumns) {
            reading.fault = {9, "Subscript out of range: the output format gives " + std::string(name) +
                                    " the column " + std::to_string(*column) + "; columns go from 0 to 13"};
            return reading;
        }
        layout.columns.pairs.emplace_back(static_cast<std::int16_t>(index), static_cast<std::int16_t>(*column));
        layout.columns.highestColumn = std::max(layout.columns.highestColumn, *column);
        // Indices from OutputFormatItems here are at most kTextIndex, so they fit columnOf.
        auto& first = layout.columnOf[static_cast<std::size_t>(index)];
        // A field named twice keeps its first column in columnOf; it still fills both columns in
        // the output lines.
        if (first < 0) first = static_cast<std::int16_t>(*column);
        // A column named twice takes the number flag of its last field.
        layout.numberColumn[static_cast<std::size_t>(*column)] = IsNumberField(index);
    }
    reading.layout = std::move(layout);
    return reading;
}

LayoutReading ReadQuoteFileLayout(const Settings& settings) {
    LayoutReading reading = ReadOutputColumns(settings.strOutputFormat);
    // A fault is passed on unchanged, without the settings being read.
    if (!reading.layout) return reading;
    QuoteFileLayout& layout = *reading.layout;
    layout.columns.wholeVolumes = WholeNumberVolumes(settings);
    layout.dateFormat = settings.strOutputDateFormat;
    layout.dateLayout = ParseDateLayout(settings.strOutputDateFormat);
    layout.monthNames = MonthNamesForLanguage(settings.language);
    layout.delimiter = settings.strDelimiter;
    layout.decimalDot = settings.bDecimalDot;
    layout.addHeader = settings.bAddHeader;
    layout.headerText = settings.strHeaderText;
    layout.ascendingDates = settings.bAscendingDates;
    layout.files = FileLayoutOf(settings);
    layout.language = settings.language;
    return reading;
}

QuoteFileLayout QuoteFileLayoutOf(const Settings& settings) {
    LayoutReading reading = ReadQuoteFileLayout(settings);
    if (!reading.layout) throw AppError(reading.fault.number, reading.fault.description);
    return std::move(*reading.layout);
}

std::optional<CivilDate> TypedQuoteDate(std::string_view isoText) {
    // ParseIsoDate must accept the text before the fixed positions of "YYYY-MM-DD" are read.
    if (!ParseIsoDate(isoText)) return std::nullopt;
    const CivilDate date{static_cast<int>(LeadingNumber(isoText.substr(0, 4))),
                         static_cast<int>(LeadingNumber(isoText.substr(5, 2))),
                         static_cast<int>(LeadingNumber(isoText.substr(8, 2)))};
    // Years below 1000 give nothing, so such dates keep going the way of text.
    if (date.year < 1000) return std::nullopt;
    return date;
}

std::string ShownDate(const CivilDate& date, const QuoteFileLayout& layout) {
    if (!layout.dateLayout) return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
    std::string out;
    out.reserve(12);
    // Three groups are written; separator 0 means they are joined directly.
    for (std::size_t g = 0; g < 3; ++g) {
        if (g > 0 && layout.dateLayout->separator != 0) out.push_back(layout.dateLayout->separator);
        const std::string& group = layout.dateLayout->groups[g];
        if (group == "DD")
            fmt::format_to(std::back_inserter(out), "{:02}", date.day);
        else if (group == "MM")
            fmt::format_to(std::back_inserter(out), "{:02}", date.month);
        else if (group == "MMM")
            out.append(MonthName(date.month, layout.monthNames));
        else if (group == "YYYY")
            fmt::format_to(std::back_inserter(out), "{}", date.year);
        else
            fmt::format_to(std::back_inserter(out), "{:02}", date.year % 100);
    }
    return out;
}

long SortKeyOfDate(const CivilDate& date, const QuoteFileLayout& layout) {
    // Without a date rule the sort reads neither day nor month, only the year 2000.
    if (!layout.dateLayout) return 2000;
    long year = date.year;
    // Only the last two digits are kept, so 1975 under "YY" sorts as 2075, while 81 reads as 1981
    // and 80 as 2080.
    if (HasGroup(*layout.dateLayout, "YY")) {
        const long twoDigits = year % 100;
        year = twoDigits > 80 ? 1900 + twoDigits : 2000 + twoDigits;
    }
    // 2024-03-07 gives 20240307.
    return year * 10000 + date.month * 100 + date.day;
}

std::string FileDateOfDate(const CivilDate& date, const QuoteFileLayout& layout) {
    if (!layout.dateLayout) return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
    int year = date.year;
    // Here 80 gives 1980, one year off the sort key's rule.
    if (HasGroup(*layout.dateLayout, "YY")) {
        const int twoDigits = year % 100;
        year = twoDigits < 80 ? 2000 + twoDigits : 1900 + twoDigits;
    }
    // A month name is kept only with a separator; without one the month is written as a number.
    if (HasGroup(*layout.dateLayout, "MMM") && layout.dateLayout->separator != 0)
        return fmt::format("{}-{}-{:02}", year, MonthName(date.month, layout.monthNames), date.day);
    return fmt::format("{}-{:02}-{:02}", year, date.month, date.day);
}

}  // namespace tv
