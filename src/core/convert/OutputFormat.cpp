#include "convert/OutputFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "base/TextLines.h"
#include "convert/TextScan.h"

namespace tv {
namespace {

// Standard index of a field name of the output format (exact letter case).
int IndexOfFieldName(std::string_view name) {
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

std::int16_t ColumnNumber(std::string_view text) {
    const std::string_view t = TrimBlanks(text);
    bool negative = false;
    std::string_view digits = t;
    if (!digits.empty() && digits.front() == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    if (!IsDigits(digits) || digits.size() > 4)
        throw AppError(13, "Type mismatch: column '" + std::string(text) + "' is not a number");
    const auto value = static_cast<std::int16_t>(LeadingNumber(digits));
    return negative ? static_cast<std::int16_t>(-value) : value;
}

}  // namespace

bool ColumnMap::HasIndex(int standardIndex) const {
    for (const auto& p : pairs)
        if (p.first == standardIndex) return true;
    return false;
}

bool CreateOutputLine(std::string_view strOutputFormat, std::string& columnLine, ErrorSink& errors) {
    Trap trap{"frmTallyvane.CreateOutputLine"};
    return Guarded(errors, trap, false, [&] {
        trap.checkpoint = 5;
        std::string map;
        std::vector<std::string_view> items;
        SplitFields(strOutputFormat, ',', items);
        for (std::size_t k = 0; k + 1 < items.size(); k += 2) {
            const std::string_view name = items[k];
            const std::string_view value = items[k + 1];
            if (name == "TextField") {
                map.append("TextField=").append(value).append(",");
                continue;
            }
            const int index = IndexOfFieldName(name);
            if (index < 0) continue;
            map.append(std::to_string(index)).append("=").append(value).append(",");
        }
        if (!map.empty() && map.back() == ',') map.pop_back();
        columnLine = std::move(map);
        return true;
    });
}

namespace {

// A number with decimals rounded to a whole number, written into buffer;
// other texts stay as they are.
std::string_view RoundedToWhole(std::string_view number, char (&buffer)[24]) {
    if (number.find('.') == std::string_view::npos) return number;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end != number.data() + number.size() || !(std::fabs(value) < 9e18)) return number;
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::llround(value));
    return std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer));
}

}  // namespace

ColumnMap BuildColumnMap(std::string_view columnLine) {
    ColumnMap map;
    std::vector<std::string_view> items;
    SplitFields(columnLine, ',', items);
    for (std::string_view item : items) {
        if (item.empty()) continue;
        const std::size_t eq = item.find('=');
        const std::string_view first = item.substr(0, eq);
        const std::string_view second = eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1);
        if (first == "TextField") {
            map.fixedText = second == "HH:MM" ? "00:00" : std::string(second);
            continue;
        }
        const std::int16_t index = ColumnNumber(first);
        const std::int16_t column = ColumnNumber(second);
        map.pairs.emplace_back(index, column);
        if (column > map.highestColumn) map.highestColumn = column;
    }
    return map;
}

ColumnMap ColumnMapOfOutputFormat(std::string_view strOutputFormat) {
    NullErrorSink quiet;
    std::string text;
    CreateOutputLine(strOutputFormat, text, quiet);
    return BuildColumnMap(text);
}

std::string MakeOutputLine(const std::vector<std::string_view>& fields, const ColumnMap& map,
                           std::string_view shownDate, std::string_view name, std::string_view code) {
    std::string line;
    AppendOutputLine(line, fields, map, shownDate, name, code);
    return line;
}

void AppendOutputLine(std::string& out, const std::vector<std::string_view>& fields, const ColumnMap& map,
                      std::string_view shownDate, std::string_view name, std::string_view code) {
    std::array<std::string_view, kOutputColumns> slots{};
    char wholeVolume[24];
    for (const auto& [index, column] : map.pairs) {
        if (column < 0 || column >= kOutputColumns)
            throw std::out_of_range("Subscript out of range: column " + std::to_string(column));
        std::string_view value;
        switch (index) {
            case kDateIndex:
                value = shownDate;
                break;
            case kOpenIndex:
            case kHighIndex:
            case kLowIndex:
            case kCloseIndex:
                value = FieldAt(fields, static_cast<std::size_t>(index));
                break;
            case kVolumeIndex:
                value = FieldAt(fields, static_cast<std::size_t>(index));
                if (map.wholeVolumes) value = RoundedToWhole(value, wholeVolume);
                break;
            case kOiIndex:
                value = "0";
                break;
            case kNameIndex:
                value = name;
                break;
            case kCodeIndex:
                value = code;
                break;
            case kTextIndex:
                value = map.fixedText;
                break;
            default:
                continue;
        }
        slots[static_cast<std::size_t>(column)] = value;
    }
    for (int c = 0; c <= map.highestColumn; ++c) {
        if (c > 0) out.push_back(',');
        out.append(slots[static_cast<std::size_t>(c)]);
    }
}

}  // namespace tv
