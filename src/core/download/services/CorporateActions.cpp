// The splits and dividends in the daily answers of the services that name
// them: Tiingo's CSV columns splitFactor and divCash, and Market Stack's
// JSON keys split_factor and dividend. Other services answer without them.

#include "download/CorporateActions.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/TextLines.h"

namespace tv {
namespace {

// After TrimBlanks, the text counts only when from_chars reads all of it as a finite number: "1.5"
// gives 1.5, while "", "4:1", "1.5x", "nan" or "inf" give `otherwise`.
double NumberOr(std::string_view text, double otherwise) {
    text = TrimBlanks(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : otherwise;
}

// A plain comma split with no quote handling, reusing the caller's vector: n commas always give
// n+1 fields, so "a,,b" gives "a", "" and "b", and an empty line gives one empty field.
void SplitAtCommas(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    while (true) {
        const auto comma = line.find(',');
        fields.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos) return;
        line.remove_prefix(comma + 1);
    }
}

// The lines of an answer as views into it (CR LF, LF or a lone CR end a
// line), so that a long answer is not copied line by line.
std::vector<std::string_view> LineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // A CR followed directly by LF is one line end, so "a\r\nb" gives "a" and "b" with no
        // empty line between them.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line without a line end is still kept, and a trailing line end adds no empty line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// A row is an action when its split factor is positive and either differs from 1 or comes with a
// non-zero dividend; factor 1 with dividend 0 is an ordinary day, and a factor of 0 or below drops
// the row even when it has a dividend.
bool Worth(const CorporateAction& action) {
    return action.splitFactor > 0 && (action.splitFactor != 1 || action.dividend != 0);
}

// Tiingo: "date,close,...,divCash,splitFactor" with a title line.
std::vector<CorporateAction> FromCsv(std::string_view answer) {
    std::vector<CorporateAction> actions;
    const std::vector<std::string_view> lines = LineViews(answer);
    if (lines.empty()) return actions;
    std::vector<std::string_view> fields;
    SplitAtCommas(lines.front(), fields);
    // Each index starts at fields.size(), meaning "no such column"; if a title appears twice, the
    // later column wins.
    std::size_t date = fields.size(), split = fields.size(), dividend = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view title = TrimBlanks(fields[i]);
        if (title == "date") date = i;
        if (title == "splitFactor") split = i;
        if (title == "divCash") dividend = i;
    }
    // The date column is required, and at least one of the split and dividend columns must be
    // present.
    if (date == fields.size() || (split == fields.size() && dividend == fields.size())) return actions;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        SplitAtCommas(lines[n], fields);
        if (date >= fields.size()) continue;
        CorporateAction action;
        // Only the first 10 characters are kept, so "2024-06-10T00:00:00.000Z" becomes
        // "2024-06-10".
        action.date = std::string(TrimBlanks(fields[date]).substr(0, 10));
        // A missing or unreadable cell becomes a neutral factor of 1 or a dividend of 0, so the
        // row can still count through its other column.
        if (split < fields.size()) action.splitFactor = NumberOr(fields[split], 1);
        if (dividend < fields.size()) action.dividend = NumberOr(fields[dividend], 0);
        if (Worth(action)) actions.push_back(std::move(action));
    }
    return actions;
}

// A JSON number is taken as is and a string is read by NumberOr; a missing key, null or any other
// type gives `otherwise`.
double JsonNumber(const nlohmann::json& bar, const char* key, double otherwise) {
    const auto it = bar.find(key);
    if (it == bar.end()) return otherwise;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) return NumberOr(it->get_ref<const std::string&>(), otherwise);
    return otherwise;
}

// Market Stack: {"data": [{"date": "2024-06-10T00:00:00+0000", "split_factor": 4.0, "dividend": 0.0, ...}]}.
std::vector<CorporateAction> FromJson(std::string_view answer) {
    std::vector<CorporateAction> actions;
    // With exceptions off, malformed JSON parses to a discarded value, which is not an object, so
    // a bad answer yields no actions instead of throwing.
    const nlohmann::json root = nlohmann::json::parse(answer, nullptr, false);
    if (!root.is_object()) return actions;
    const auto data = root.find("data");
    if (data == root.end() || !data->is_array()) return actions;
    for (const auto& bar : *data) {
        if (!bar.is_object()) continue;
        const auto date = bar.find("date");
        if (date == bar.end() || !date->is_string()) continue;
        CorporateAction action;
        action.date = date->get_ref<const std::string&>().substr(0, 10);
        action.splitFactor = JsonNumber(bar, "split_factor", 1);
        action.dividend = JsonNumber(bar, "dividend", 0);
        if (Worth(action)) actions.push_back(std::move(action));
    }
    return actions;
}

}  // namespace

// Tiingo answers go to the CSV reader and Market Stack answers to the JSON reader; any other
// source gives an empty list.
std::vector<CorporateAction> CorporateActionsIn(DownloadSource source, std::string_view answer) {
    switch (source) {
        case DownloadSource::Tiingo:
            return FromCsv(answer);
        case DownloadSource::MarketStack:
            return FromJson(answer);
        default:
            return {};
    }
}

}  // namespace tv
