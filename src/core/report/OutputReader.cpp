/*
 * Reads a quote file written under a QuoteFileLayout back into standard lines of ISO date, open,
 * high, low, close, close and volume, grouped by fund. ReadOutputLines walks the text line by
 * line, splits each line by the layout's delimiter, converts the date through a ReadBackDates
 * cache and normalises the numbers before passing the line to a sink. The ReadOutputFile overloads
 * derive the layout from Settings when needed and group the sink's lines by code, or by name when
 * there is no code column. A ReadBackDates passed in is shared across calls, so its converted
 * dates are reused between files.
 */
#include "report/OutputReader.h"

#include <algorithm>
#include <map>

#include "convert/Dates.h"
#include "convert/OutputFormat.h"
#include "base/Guarded.h"

namespace tv {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// An empty delimiter yields the whole line as one field; otherwise adjacent or trailing delimiters
// give empty fields, and every field is a view into line.
void Split(std::string_view line, std::string_view delimiter, std::vector<std::string_view>& fields) {
    fields.clear();
    if (delimiter.empty()) {
        fields.push_back(line);
        return;
    }
    std::size_t start = 0;
    while (true) {
        const auto at = line.find(delimiter, start);
        if (at == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, at - start));
        start = at + delimiter.size();
    }
}

// A price or volume as the standard line holds it: the decimal comma of the
// file becomes a dot again; anything but a plain decimal number is refused.
bool StandardNumber(std::string_view text, bool decimalDot, std::string& out) {
    // Only digits, one dot and a minus in first place pass, with at least one digit: with a
    // decimal comma "1,5" becomes "1.5", while "1.234,5" becomes "1.234.5" and is refused, as are
    // "-" and "1e5".
    out.assign(Trimmed(text));
    if (!decimalDot) std::replace(out.begin(), out.end(), ',', '.');
    if (out.empty()) return false;
    bool digit = false, dot = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !dot)
            dot = true;
        else if (!(c == '-' && i == 0))
            return false;
    }
    return digit;
}

}  // namespace

ReadBackDates::ReadBackDates(const Settings& settings) : converter_(settings.strOutputDateFormat, "YYYY-MM-DD") {}

ReadBackDates::ReadBackDates(const QuoteFileLayout& layout) : converter_(layout.dateFormat, "YYYY-MM-DD") {}

// Failed conversions are cached too, as empty text, so a bad date is not converted again; a result
// counts only if the converter succeeds and gives ten characters. Once the cache passes 100000
// entries it is emptied whole.
bool ReadBackDates::Iso(std::string_view date, std::string& iso) {
    if (const auto found = known_.find(date); found != known_.end()) {
        iso = found->second;
        return !iso.empty();
    }
    if (!converter_.Convert(date, iso) || iso.size() != 10) iso.clear();
    if (known_.size() > 100000) known_.clear();  // bounded, whatever the files hold
    known_.emplace(std::string(date), iso);
    return !iso.empty();
}

ReadBackResult ReadOutputFile(std::string_view text, const Settings& settings) {
    ReadBackDates dates(settings);
    return ReadOutputFile(text, settings, dates);
}

ReadBackResult ReadOutputFile(std::string_view text, const Settings& settings, ReadBackDates& dates) {
    const LayoutReading reading = ReadQuoteFileLayout(settings);
    // Without a layout the result is empty and flagged unreadable; no line is read.
    if (!reading.layout) {
        ReadBackResult result;
        result.layoutReadable = false;
        return result;
    }
    return ReadOutputFile(text, *reading.layout, dates);
}

std::size_t ReadOutputLines(std::string_view text, const QuoteFileLayout& layout, ReadBackDates& dates,
                            const QuoteLineSink& onQuote, bool* layoutReadable) {
    std::size_t unreadable = 0;
    int column[kTextIndex + 1];
    for (int index = 0; index <= kTextIndex; ++index) column[index] = layout.ColumnOf(index);
    // Only the date and close columns are required; the others may be absent.
    const bool readableLayout = column[kDateIndex] >= 0 && column[kCloseIndex] >= 0;
    if (layoutReadable != nullptr) *layoutReadable = readableLayout;
    if (!readableLayout) return 0;

    const std::string_view header = Trimmed(layout.headerText);
    // Buffers reused from line to line: a line is read without new memory.
    std::string number[5];
    std::string isoDate;
    std::string standard;
    std::vector<std::string_view> fields;

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // A line ends at CR, LF or CR LF; CR LF is consumed as one end, and any other pair makes
        // an empty line, which is skipped.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
        if (Trimmed(line).empty()) continue;
        // The header is recognised only when the layout adds one, by comparing trimmed texts.
        if (layout.addHeader && Trimmed(line) == header) continue;

        Split(line, layout.delimiter, fields);
        auto field = [&](int index) -> std::string_view {
            const int col = column[index];
            return col >= 0 && static_cast<std::size_t>(col) < fields.size() ? fields[static_cast<std::size_t>(col)]
                                                                             : std::string_view{};
        };
        if (!dates.Iso(Trimmed(field(kDateIndex)), isoDate)) {
            ++unreadable;
            continue;
        }
        bool readable = StandardNumber(field(kCloseIndex), layout.decimalDot, number[3]);
        // A layout without open, high or low columns repeats the close for them; without a volume
        // column the volume is "0".
        const int priceIndex[3] = {kOpenIndex, kHighIndex, kLowIndex};
        for (int k = 0; k < 3 && readable; ++k) {
            if (column[priceIndex[k]] < 0)
                number[k] = number[3];
            else
                readable = StandardNumber(field(priceIndex[k]), layout.decimalDot, number[k]);
        }
        if (readable) {
            if (column[kVolumeIndex] < 0)
                number[4].assign(1, '0');
            else
                readable = StandardNumber(field(kVolumeIndex), layout.decimalDot, number[4]);
        }
        // A line with an unreadable date or number is counted and left out.
        if (!readable) {
            ++unreadable;
            continue;
        }

        standard.assign(isoDate);
        // The close is written twice, in the fifth and sixth places, so a line reads date, open,
        // high, low, close, close, volume, ending for example in ",10.5,11,10,10.8,10.8,1200".
        for (const std::string* part : {&number[0], &number[1], &number[2], &number[3], &number[3], &number[4]})
            standard.append(1, ',').append(*part);
        // Code and name come trimmed, and empty when their column is missing or the line is too
        // short.
        onQuote(Trimmed(field(kCodeIndex)), Trimmed(field(kNameIndex)), standard);
    }
    return unreadable;
}

ReadBackResult ReadOutputFile(std::string_view text, const QuoteFileLayout& layout, ReadBackDates& dates) {
    ReadBackResult result;
    // Funds are keyed by code when the layout has a code column, else by name; they keep the order
    // of first appearance, and lines of the same key merge even when they are not adjacent.
    const bool byCode = layout.ColumnOf(kCodeIndex) >= 0;
    std::map<std::string, std::size_t, std::less<>> fundOf;
    result.unreadable = ReadOutputLines(
        text, layout, dates,
        [&](std::string_view code, std::string_view name, std::string_view line) {
            const std::string_view key = byCode ? code : name;
            auto found = fundOf.find(key);
            if (found == fundOf.end()) {
                found = fundOf.emplace(std::string(key), result.funds.size()).first;
                result.funds.push_back({std::string(code), std::string(name), {}});
            }
            result.funds[found->second].lines.emplace_back(line);
        },
        &result.layoutReadable);
    return result;
}

}  // namespace tv
