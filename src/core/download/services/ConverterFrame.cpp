/*
 * Small parsing helpers for the service converters: the name-and-code prefix of a header line,
 * OHLCV column positions found from CSV titles, one quote added by those positions, and a JSON
 * value as text.
 */
#include "download/services/ConverterFrame.h"

#include "base/TextLines.h"
#include "convert/TextScan.h"

namespace tv {

std::string_view NameAndCode(std::string_view line) {
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return line;
    // "Fund,ABC,Date" gives "Fund,ABC"; with only one comma, second is npos and the whole line is
    // kept.
    const std::size_t second = line.find(',', first + 1);
    return line.substr(0, second);
}

OhlcvColumns ColumnsFromTitles(std::string_view headerLine) {
    OhlcvColumns columns;
    std::vector<std::string_view> titles;
    CsvFieldSplitter splitter;
    splitter.Split(headerLine, titles);
    // Fields 0 and 1 are name and code, so positions count from the third field: "n,c,date,open"
    // gives open 1, and date keeps 0.
    for (std::size_t k = 2; k < titles.size(); ++k) {
        const std::string_view t = titles[k];
        const std::size_t at = k - 2;
        if (EqualsNoCase(t, "open"))
            columns.open = at;
        else if (EqualsNoCase(t, "high"))
            columns.high = at;
        else if (EqualsNoCase(t, "low"))
            columns.low = at;
        else if (EqualsNoCase(t, "close"))
            columns.close = at;
        else if (EqualsNoCase(t, "volume"))
            columns.volume = at;
    }
    return columns;
}

void AddOhlcv(StandardTextBuilder& builder, std::string_view line, const OhlcvColumns& c, CsvFieldSplitter& splitter,
              std::vector<std::string_view>& fields) {
    splitter.Split(line, fields);
    builder.Quote(FieldAt(fields, c.date), FieldAt(fields, c.open), FieldAt(fields, c.high), FieldAt(fields, c.low),
                  FieldAt(fields, c.close), FieldAt(fields, c.volume));
}

bool JsonValueText(const nlohmann::json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return false;
    if (it->is_string()) {
        out = it->get<std::string>();
        return !out.empty();
    }
    if (it->is_number()) {
        // A number comes back in JSON notation, e.g. 10.5 as "10.5"; booleans, arrays and objects
        // give false and leave out untouched.
        out = it->dump();
        return true;
    }
    return false;
}

}  // namespace tv
