#pragma once
// What the converters of the services share: the walk over the raw download
// file's records, CSV columns found by their titles, and JSON values read by
// key. Each raw record starts with "name,code," in front of the service's
// answer; a record whose answer is JSON where CSV was asked is a notice of
// the service (rate limit, unknown ticker, premium only), never data.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "convert/CsvFields.h"
#include "convert/RawRecords.h"
#include "convert/StandardText.h"

namespace tv {

// A data line that stands for a quote without usable fields.
inline constexpr std::string_view kEmptyQuoteLine = ",,,,,,";

// "name,code" of a header line (its first two fields).
std::string_view NameAndCode(std::string_view line);

// Walks the lines of a CSV source: line 0 and every line isHeader accepts
// are header lines, all others data lines; JSON records are skipped.
template <typename IsHeader, typename OnHeader, typename OnData>
void WalkCsv(std::string_view text, IsHeader isHeader, OnHeader onHeader, OnData onData) {
    bool first = true;
    WalkRawText(
        text, [](const JsonRecord&) {},
        [&](std::string_view line) {
            if (first || isHeader(line)) {
                first = false;
                onHeader(line);
            } else {
                onData(line);
            }
        });
}

// Column positions of an OHLCV answer (service columns, date first).
struct OhlcvColumns {
    std::size_t date = 0, open = 1, high = 2, low = 3, close = 4, volume = 5;
};

// Finds the columns by their titles where the service sends them, so that a
// layout with extra columns (an adjusted series with "adjusted_close" before
// "volume") is still read right; a missing title keeps the usual position.
OhlcvColumns ColumnsFromTitles(std::string_view headerLine);

// Adds one quote of an OHLCV line.
void AddOhlcv(StandardTextBuilder& builder, std::string_view line, const OhlcvColumns& columns,
              CsvFieldSplitter& splitter, std::vector<std::string_view>& fields);

// The value of a key as the service wrote it; false for null, a missing key
// or an empty text.
bool JsonValueText(const nlohmann::json& object, const char* key, std::string& out);

}  // namespace tv
