#pragma once
// The user's output layout: the output format string ("Code,0,Text,1,
// TextField,D,Date,2,...": pairs of field name and column), its column map,
// and the making of one output line from one standard quote line.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Guarded.h"

namespace tv {

// Index of each field in a standard quote line (and beyond it, the fields
// that come from elsewhere).
enum StandardIndex : std::int16_t {
    kDateIndex = 0,
    kOpenIndex = 1,
    kHighIndex = 2,
    kLowIndex = 3,
    kCloseIndex = 4,
    kOiIndex = 5,
    kVolumeIndex = 6,
    kNameIndex = 7,
    kCodeIndex = 8,
    kTextIndex = 11,
};

inline constexpr int kOutputColumns = 14;  // columns 0 to 13

// The column map text: "standard index=column" per pair, "TextField=text"
// for the fixed text, comma separated. False (reported as
// "frmTallyvane.CreateOutputLine") when the format cannot be read.
bool CreateOutputLine(std::string_view strOutputFormat, std::string& columnLine, ErrorSink& errors);

struct ColumnMap {
    std::vector<std::pair<std::int16_t, std::int16_t>> pairs;  // (standard index, output column)
    std::string fixedText;
    int highestColumn = -1;
    bool wholeVolumes = false;  // volumes rounded to whole numbers ("1234.0" -> "1234")
    bool HasIndex(int standardIndex) const;
};

// The column map of an output format string, read by the output layout's
// reader (convert/OutputLayout.h). Throws the reader's fault as an AppError.
ColumnMap ColumnMapOfOutputFormat(std::string_view strOutputFormat);

// One output line: the fields placed in their columns, up to the highest
// column of the map, comma separated. shownDate is the quote's date in the
// output date format. Throws std::out_of_range for a column above 13.
std::string MakeOutputLine(const std::vector<std::string_view>& fields, const ColumnMap& map,
                           std::string_view shownDate, std::string_view name, std::string_view code);
// The same line appended to out.
void AppendOutputLine(std::string& out, const std::vector<std::string_view>& fields, const ColumnMap& map,
                      std::string_view shownDate, std::string_view name, std::string_view code);

}  // namespace tv
