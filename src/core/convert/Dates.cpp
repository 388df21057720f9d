/*
 * Reads date format texts such as "DD-MM-YYYY", "YYYYMMDD" or "DD MMM YY" into a layout of three
 * groups and an optional separator, and uses it to move dates between layouts and to and from
 * sortable YYYYMMDD keys. ParseDateLayout is the common first step; ReadDate splits a date into
 * day, month and year texts and WriteDate builds the target text from them, throwing when a month
 * name is needed but the month is no number from 1 to 12. ConvertDate reports failures through the
 * error sink, DateConverter parses its layouts once and only returns false, and DateKeyReader and
 * ConvertBack2DateFormat turn dates into keys and keys back into dates.
 */
#include "convert/Dates.h"

#include <cctype>
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "convert/TextScan.h"
#include "i18n/Language.h"

namespace tv {
namespace {

// Uppercased byte by byte, so format letters match regardless of case.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A number written with at least two digits ("5" -> "05"); other text stays.
std::string TwoDigits(std::string_view part) {
    // Two digits come back unchanged without trimming; otherwise up to nine digits after trimming
    // get at least two digits (" 5" -> "05", "123" -> "123"), and any other text, such as a month
    // name, comes back as it was.
    if (part.size() == 2 && std::isdigit(static_cast<unsigned char>(part[0])) &&
        std::isdigit(static_cast<unsigned char>(part[1])))
        return std::string(part);
    const std::string_view t = Trimmed(part);
    if (!IsDigits(t) || t.size() > 9) return std::string(part);
    return fmt::format("{:02}", LeadingNumber(t));
}

bool IsDayGroup(const std::string& g) { return g == "DD"; }
bool IsMonthGroup(const std::string& g) { return g == "MM" || g == "MMM"; }
bool IsYearGroup(const std::string& g) { return g == "YY" || g == "YYYY"; }

std::string_view MonthList(MonthNames names) { return names == MonthNames::Dutch ? kDutchMonths : kEnglishMonths; }

// The abbreviation of month number (1 to 12) from a list.
std::string MonthAbbreviation(long month, MonthNames names) {
    // Each list holds its abbreviations every four characters, three letters each; month must be 1
    // to 12, which WriteDate checks before calling.
    return std::string(MonthList(names).substr(static_cast<std::size_t>(month - 1) * 4, 3));
}

// The month number of an abbreviation in either list, or 0.
int MonthNumberOfName(std::string_view name) {
    // Case-insensitive, English list first; anything but three characters after trimming gives 0.
    const std::string_view t = Trimmed(name);
    if (t.size() != 3) return 0;
    for (std::string_view list : {kEnglishMonths, kDutchMonths})
        for (int m = 0; m < 12; ++m)
            if (EqualsNoCase(list.substr(static_cast<std::size_t>(m) * 4, 3), t)) return m + 1;
    return 0;
}

struct DateParts {
    std::string day, month, year4, year2;
};

// Years below 80 go to the 2000s: "79" -> "2079", "80" -> "1980".
std::string ExpandTwoDigitYear(const std::string& year2) { return (LeadingNumber(year2) < 80 ? "20" : "19") + year2; }

void TakeGroup(const std::string& group, std::string_view part, DateParts& parts) {
    if (IsDayGroup(group)) {
        parts.day = TwoDigits(part);
    } else if (group == "MM") {
        parts.month = TwoDigits(part);
    } else if (group == "MMM") {
        const int number = MonthNumberOfName(part);
        parts.month = number > 0 ? fmt::format("{:02}", number) : TwoDigits(part);
    } else if (group == "YYYY") {
        // A four-digit year also gives the two-digit one from its last two characters: "2024" ->
        // year2 "24".
        parts.year4 = TwoDigits(part);
        parts.year2 = parts.year4.size() >= 2 ? parts.year4.substr(parts.year4.size() - 2) : parts.year4;
    } else if (group == "YY") {
        parts.year2 = TwoDigits(part);
        parts.year4 = ExpandTwoDigitYear(parts.year2);
    }
}

DateParts ReadDate(const DateLayout& layout, std::string_view date) {
    DateParts parts;
    // With a separator the first three pieces are read in layout order and further pieces are
    // ignored; fewer than three leave every part empty.
    if (layout.separator != 0) {
        std::vector<std::string_view> pieces;
        SplitFields(date, layout.separator, pieces);
        if (pieces.size() < 3) return parts;
        for (std::size_t g = 0; g < 3; ++g) TakeGroup(layout.groups[g], pieces[g], parts);
        return parts;
    }
    std::size_t length = 0;
    for (const auto& g : layout.groups) length += g.size();
    // Without a separator the group widths must add up to the text's length: "YYYYMMDD" needs
    // exactly 8 characters and cuts them 4, 2, 2, while a 7-character date leaves all parts empty.
    if (date.size() != length) return parts;
    std::size_t at = 0;
    for (const auto& g : layout.groups) {
        TakeGroup(g, date.substr(at, g.size()), parts);
        at += g.size();
    }
    return parts;
}

std::string WriteDate(const DateLayout& layout, const DateParts& parts, MonthNames names) {
    std::string out;
    for (std::size_t g = 0; g < 3; ++g) {
        if (g > 0 && layout.separator != 0) out.push_back(layout.separator);
        const std::string& group = layout.groups[g];
        if (group == "DD")
            out += parts.day;
        else if (group == "MM")
            out += parts.month;
        else if (group == "YYYY")
            out += parts.year4;
        else if (group == "YY")
            out += parts.year2;
        else if (group == "MMM") {
            // An empty month, as from an unreadable input date, writes no name instead of
            // throwing; the separator before it is already written.
            if (parts.month.empty()) continue;
            const std::string_view m = Trimmed(parts.month);
            const long number = IsDigits(m) && m.size() <= 2 ? static_cast<long>(LeadingNumber(m)) : 0;
            if (number < 1 || number > 12) throw AppError(13, "Type mismatch: month '" + parts.month + "' has no name");
            out += MonthAbbreviation(number, names);
        }
    }
    return out;
}

}  // namespace

MonthNames MonthNamesForLanguage(std::string_view language) {
    return IsDutch(language) ? MonthNames::Dutch : MonthNames::English;
}

std::optional<DateLayout> ParseDateLayout(std::string_view format) {
    const std::string f = Upper(format);
    DateLayout layout;
    std::size_t groupCount = 0;
    std::size_t separators = 0;
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        // A run of one letter forms a group of any length; lengths other than DD, MM, MMM, YY and
        // YYYY are rejected after the loop.
        if (c == 'D' || c == 'M' || c == 'Y') {
            std::size_t j = i;
            while (j < f.size() && f[j] == c) ++j;
            if (groupCount == 3) return std::nullopt;
            layout.groups[groupCount++] = f.substr(i, j - i);
            i = j;
            continue;
        }
        // Any other letter makes the whole format invalid.
        if (std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
        // A separator must stand between two groups and be the same each time.
        if (groupCount == 0 || groupCount == 3 || (layout.separator != 0 && layout.separator != c)) return std::nullopt;
        if (separators == groupCount) return std::nullopt;  // two separators in a row
        layout.separator = c;
        ++separators;
        ++i;
    }
    if (groupCount != 3) return std::nullopt;
    // A single separator ("DD-MMYYYY") is refused: either every group is separated or none is.
    if (separators != 0 && separators != 2) return std::nullopt;
    int days = 0, months = 0, years = 0;
    for (const auto& g : layout.groups) {
        if (IsDayGroup(g))
            ++days;
        else if (IsMonthGroup(g))
            ++months;
        else if (IsYearGroup(g))
            ++years;
        else
            return std::nullopt;
    }
    // Day, month and year must each occur exactly once, in any order: "YYYY/MM/DD" passes,
    // "DD-DD-YYYY" does not.
    if (days != 1 || months != 1 || years != 1) return std::nullopt;
    return layout;
}

bool ConvertDate(std::string_view inFormat, std::string_view outFormat, std::string_view dateText, std::string& result,
                 ErrorSink& errors, MonthNames names) {
    // Empty text or text holding "N/A" is passed through unchanged but counts as not converted.
    if (dateText.empty() || dateText.find("N/A") != std::string_view::npos) {
        result = std::string(dateText);
        return false;
    }
    Trap trap{"ConvertBas.ConvertDatum"};
    trap.details = fmt::format("In:{}\r\nOut:{}", inFormat, outFormat);
    return Guarded(errors, trap, false, [&] {
        trap.checkpoint = 5;
        std::string date;
        date.reserve(dateText.size());
        // Double quotes are dropped before reading so that a quoted date still fits the fixed
        // widths of a layout without separator.
        for (char c : dateText)
            if (c != '"') date.push_back(c);
        const auto outLayout = ParseDateLayout(outFormat);
        // An unusable output format returns false with result untouched; an unusable input format
        // still writes, from empty parts, a date of separators only ("--" for "DD-MM-YYYY").
        if (!outLayout) return false;
        trap.checkpoint = 10;
        const auto inLayout = ParseDateLayout(inFormat);
        const DateParts parts = inLayout ? ReadDate(*inLayout, date) : DateParts{};
        trap.checkpoint = 15;
        std::string written = WriteDate(*outLayout, parts, names);
        result = std::move(written);
        return true;
    });
}

// Both layouts are parsed once here; Convert then works like ConvertDate but swallows errors
// instead of reporting them.
DateConverter::DateConverter(std::string_view inFormat, std::string_view outFormat, MonthNames names)
    : in_(ParseDateLayout(inFormat)), out_(ParseDateLayout(outFormat)), names_(names) {}

bool DateConverter::Convert(std::string_view dateText, std::string& result) const {
    if (dateText.empty() || dateText.find("N/A") != std::string_view::npos) {
        result = std::string(dateText);
        return false;
    }
    if (!out_) return false;
    try {
        std::string date;
        date.reserve(dateText.size());
        for (char c : dateText)
            if (c != '"') date.push_back(c);
        const DateParts parts = in_ ? ReadDate(*in_, date) : DateParts{};
        result = WriteDate(*out_, parts, names_);
        return true;
    } catch (...) {
        return false;  // ConvertDate reports this; here the caller counts the date as unreadable
    }
}

std::string ConvertMonthString2Int(std::string_view monthName, ErrorSink& errors) {
    Trap trap{"CheckDat.ConvertMonthString2Int"};
    return Guarded(errors, trap, std::string("01"), [&] {
        // The name is looked up anywhere in the list text, English first, and its 1-based position
        // turned into a month: a hit at index 8 is position 9, (9 - 1) / 4 + 1 = 3, giving "03";
        // no hit is position 0, where 0.75 rounds to "01".
        std::size_t p = FindNoCase(kEnglishMonths, monthName);
        if (p == std::string_view::npos) p = FindNoCase(kDutchMonths, monthName);
        const long position = p == std::string_view::npos ? 0 : static_cast<long>(p) + 1;
        // Positions 1, 5, 9 ... start the names; the rounding (halves to
        // even) maps a hit inside a name to that name or the next one.
        const double month = std::nearbyint((position - 1) / 4.0 + 1.0);
        return fmt::format("{:02}", static_cast<long>(month));
    });
}

std::string Convert2YYYYMMDD(std::string_view dateText, std::string_view format, ErrorSink& errors) {
    return DateKeyReader(format).Key(dateText, errors);
}

DateKeyReader::DateKeyReader(std::string_view format) : layout_(ParseDateLayout(format)) {
    if (layout_)
        for (const auto& g : layout_->groups) monthName_ = monthName_ || g == "MMM";
}

std::string DateKeyReader::Key(std::string_view dateText, ErrorSink& errors) const {
    // Only the exact text "N/A" gives an empty key here, unlike the "contains" test of
    // ConvertDate.
    if (dateText == "N/A") return {};
    Trap trap{"CheckDat.Convert2YYYYMMDD"};
    return Guarded(errors, trap, std::string{}, [&] {
        trap.checkpoint = 5;
        std::string day, month;
        long year = 0;
        auto take = [&](const std::string& group, std::string_view part) {
            // Parts are trimmed; a year that is not at most nine digits counts as 0, which later
            // becomes 2000.
            part = Trimmed(part);
            if (IsDayGroup(group))
                day = std::string(part);
            else if (IsMonthGroup(group))
                month = std::string(part);
            else if (IsYearGroup(group))
                year = IsDigits(part) && part.size() <= 9 ? static_cast<long>(LeadingNumber(part)) : 0;
        };
        if (layout_ && layout_->separator != 0) {
            // Text without the separator takes no parts at all, so the key starts with 2000 and
            // has no day or month from the text.
            if (dateText.find(layout_->separator) != std::string_view::npos) {
                // The first three parts between separators.
                std::size_t start = 0;
                for (std::size_t g = 0; g < 3 && start <= dateText.size(); ++g) {
                    // Each part ends at the next separator or the text's end, and running out of
                    // text ends the parts early: "5-1" read as "DD-MM-YYYY" gives day "5", month
                    // "1" and year 0.
                    const std::size_t end = std::min(dateText.find(layout_->separator, start), dateText.size());
                    take(layout_->groups[g], dateText.substr(start, end - start));
                    start = end + 1;
                }
            }
        } else if (layout_) {
            std::size_t at = 0;
            for (const auto& g : layout_->groups) {
                // A date shorter than the layout leaves the groups past its end empty, and substr
                // clips a group that runs over the end.
                take(g, at < dateText.size() ? dateText.substr(at, g.size()) : std::string_view{});
                at += g.size();
            }
        }
        trap.checkpoint = 10;
        if (monthName_) month = ConvertMonthString2Int(month, errors);
        if (month.size() == 1) month = "0" + month;
        // Two-digit years pivot at 80 here: 81 -> 1981, but 80 -> 2080 and 24 -> 2024; TwoDigits
        // below then pads a day or month of "5" to "05".
        if (year < 100) year += year > 80 ? 1900 : 2000;
        std::string key = std::to_string(year);
        key += TwoDigits(month);
        key += TwoDigits(day);
        return key;
    });
}

void ConvertBack2DateFormat(std::vector<std::string>& lines, std::string_view format, std::size_t column,
                            std::string_view delimiter, ErrorSink& errors, MonthNames names) {
    Trap trap{"CheckDat.ConvertBack2DateFormat"};
    GuardedVoid(errors, trap, [&] {
        const auto layout = ParseDateLayout(format);
        if (!layout || delimiter.empty()) return;
        const bool formatHasBlank = format.find(' ') != std::string_view::npos;
        std::vector<std::string_view> fields;
        std::string rebuilt;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            trap.checkpoint = 10;
            std::string& line = lines[i];
            if (line.find(delimiter) == std::string::npos) continue;
            SplitFields(line, delimiter, fields);
            if (column >= fields.size()) continue;
            const std::string_view key = Trimmed(fields[column]);
            DateParts parts;
            // The key is read as YYYYMMDD: the first four characters give the year, characters
            // five and six the month and the last two the day; a key shorter than six characters
            // leaves the month empty.
            parts.year4 = std::string(key.substr(0, 4));
            parts.year2 = parts.year4.size() >= 2 ? parts.year4.substr(parts.year4.size() - 2) : parts.year4;
            parts.month = std::string(key.size() >= 6 ? key.substr(4, 2) : std::string_view{});
            parts.day = std::string(key.size() >= 2 ? key.substr(key.size() - 2) : key);
            // A throw here, such as a month without a name, ends the pass in the Guarded handler,
            // leaving lines already rewritten changed and the rest as they were.
            std::string date = WriteDate(*layout, parts, names);
            // Without a blank in the format all blanks are removed from the written date; with
            // one, double blanks are reduced.
            if (!formatHasBlank) {
                date.erase(std::remove(date.begin(), date.end(), ' '), date.end());
            } else {
                date = ReplaceAll(date, "  ", " ");
            }
            // The fields are views into line, so the new text is built in rebuilt and only then
            // assigned back.
            rebuilt.clear();
            for (std::size_t f = 0; f < fields.size(); ++f) {
                if (f > 0) rebuilt.append(delimiter);
                if (f == column)
                    rebuilt.append(date);
                else
                    rebuilt.append(fields[f]);
            }
            line = rebuilt;
        }
    });
}

}  // namespace tv
