/*
 * Turns the user's output format into the column map text and into output lines. CreateOutputLine
 * writes the items that OutputFormatItems keeps as "index=column" pairs, without checking the
 * columns. ColumnMapOfOutputFormat takes the checked map from ReadOutputColumns, or throws its
 * fault. AppendOutputLine places each mapped field in a slot of its output column, then joins
 * columns 0 to highestColumn with commas. Volumes can be rounded to whole numbers on the way.
 */
#include "convert/OutputFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "base/TextLines.h"
#include "convert/OutputLayout.h"
#include "convert/TextScan.h"

namespace tv {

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
        // The column text is copied as written, so "Code,0,Text,1,TextField,D" gives
        // "8=0,11=1,TextField=D".
        for (const auto& [index, name, value] : OutputFormatItems(strOutputFormat)) {
            if (!map.empty()) map.push_back(',');
            if (index == kFixedTextItem)
                map.append("TextField=").append(value);
            else
                map.append(std::to_string(index)).append("=").append(value);
        }
        // The caller's text is replaced only once the whole map is built.
        columnLine = std::move(map);
        return true;
    });
}

namespace {

// A number with decimals rounded to a whole number, written into buffer;
// other texts stay as they are.
std::string_view RoundedToWhole(std::string_view number, char (&buffer)[24]) {
    // Text without a dot is returned as is, so "1234" keeps its own bytes.
    if (number.find('.') == std::string_view::npos) return number;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text must parse as a number. The limit keeps llround within a long long, and the
    // negated test also turns away NaN, so anything else keeps its text.
    if (error != std::errc{} || end != number.data() + number.size() || !(std::fabs(value) < 9e18)) return number;
    // llround rounds halves away from zero: "1234.5" gives "1235", "1234.0" gives "1234".
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::llround(value));
    return std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer));
}

}  // namespace

ColumnMap ColumnMapOfOutputFormat(std::string_view strOutputFormat) {
    LayoutReading reading = ReadOutputColumns(strOutputFormat);
    if (!reading.layout) throw AppError(reading.fault.number, reading.fault.description);
    return std::move(reading.layout->columns);
}

std::string MakeOutputLine(const std::vector<std::string_view>& fields, const ColumnMap& map,
                           std::string_view shownDate, std::string_view name, std::string_view code) {
    std::string line;
    AppendOutputLine(line, fields, map, shownDate, name, code);
    return line;
}

void AppendOutputLine(std::string& out, const std::vector<std::string_view>& fields, const ColumnMap& map,
                      std::string_view shownDate, std::string_view name, std::string_view code) {
    // Slots no pair fills stay empty, so a gap in the map gives an empty field between two commas.
    std::array<std::string_view, kOutputColumns> slots{};
    // The rounded volume is viewed from this buffer until the line is joined, so the buffer must
    // live for the whole function.
    char wholeVolume[24];
    // Pairs are placed in their order, so a later field for the same column overwrites an earlier
    // one.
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
                // A standard index is also the field's position in the standard quote line.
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
            // Indices without a case leave their column's slot untouched.
            default:
                continue;
        }
        slots[static_cast<std::size_t>(column)] = value;
    }
    // With highestColumn -1 nothing is appended. Code at 0 and Date at 2 give "code,,date".
    for (int c = 0; c <= map.highestColumn; ++c) {
        if (c > 0) out.push_back(',');
        out.append(slots[static_cast<std::size_t>(c)]);
    }
}

}  // namespace tv
