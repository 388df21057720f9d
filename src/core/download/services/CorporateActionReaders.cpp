/*
 * Turns service answers into lists of splits and dividends. CorporateActionsOfCsv reads columns
 * named by the caller's titles, and CorporateActionsOfJson reads a "data" array.
 * CorporateActionsOfAdjustedClose infers actions from day-to-day changes in the ratio of adjusted
 * close to close, taking JSON or CSV. Dates are cut to their first ten characters, and the direct
 * readers keep only rows that Worth accepts.
 */
#include "download/services/CorporateActionReaders.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/TextLines.h"

namespace tv {
namespace {

// The whole trimmed text must parse as a finite number. "12.5x", "" and "inf" give otherwise, as
// does "+2", which std::from_chars rejects.
double NumberOr(std::string_view text, double otherwise) {
    text = TrimBlanks(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : otherwise;
}

// There is no quote handling and empty fields are kept, so "a,,b" gives three fields and an empty
// line gives one.
void SplitAtCommas(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    while (true) {
        const auto comma = line.find(',');
        fields.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos) return;
        line.remove_prefix(comma + 1);
    }
}

// A row counts only with a positive split factor and either a real split or a dividend: factor 1
// with dividend 0.25 is kept, factor 0 never is.
bool Worth(const CorporateAction& action) {
    return action.splitFactor > 0 && (action.splitFactor != 1 || action.dividend != 0);
}

}  // namespace

std::vector<CorporateAction> CorporateActionsOfCsv(std::string_view answer, const CorporateActionTitles& titles) {
    std::vector<CorporateAction> actions;
    const std::vector<std::string_view> lines = SplitLineViews(answer);
    if (lines.empty()) return actions;
    std::vector<std::string_view> fields;
    SplitAtCommas(lines.front(), fields);
    // fields.size() marks a title that was not found.
    std::size_t date = fields.size(), split = fields.size(), dividend = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view title = TrimBlanks(fields[i]);
        if (title == titles.date) date = i;
        if (title == titles.split) split = i;
        if (title == titles.dividend) dividend = i;
    }
    // Without a date column, or with neither a split nor a dividend column, no action can be read.
    if (date == fields.size() || (split == fields.size() && dividend == fields.size())) return actions;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        SplitAtCommas(lines[n], fields);
        if (date >= fields.size()) continue;
        CorporateAction action;
        // "2024-06-10T00:00:00" keeps "2024-06-10".
        action.date = std::string(TrimBlanks(fields[date]).substr(0, 10));
        // A column beyond the line's fields leaves that member at the struct's default; an
        // unreadable value reads as no split (1) or no dividend (0).
        if (split < fields.size()) action.splitFactor = NumberOr(fields[split], 1);
        if (dividend < fields.size()) action.dividend = NumberOr(fields[dividend], 0);
        if (Worth(action)) actions.push_back(std::move(action));
    }
    return actions;
}

namespace {

// One day's close and adjusted close.
struct AdjustedDay {
    std::string date;
    double close = 0;
    double adjusted = 0;
};

// The ratio of adjusted close to close changes between two days: on the
// later day a split (the ratio changed by a whole split's worth) or a
// dividend (a smaller change) took effect. The prices are rounded, so a
// change of less than 0.05 % is taken for rounding.
std::vector<CorporateAction> FromAdjustedRatio(std::vector<AdjustedDay> days) {
    std::vector<CorporateAction> actions;
    // yyyy-mm-dd text sorts in date order, so each pair compared is consecutive days present in
    // the answer.
    std::sort(days.begin(), days.end(), [](const AdjustedDay& a, const AdjustedDay& b) { return a.date < b.date; });
    for (std::size_t i = 1; i < days.size(); ++i) {
        const AdjustedDay& before = days[i - 1];
        const AdjustedDay& day = days[i];
        // Zero also stands for an unreadable price, so such pairs are skipped.
        if (before.close <= 0 || day.close <= 0 || before.adjusted <= 0 || day.adjusted <= 0) continue;
        // Adjusted prices before an action are scaled down. For a 4-for-1 split, the day before
        // has close 40 and adjusted 10 (ratio 0.25), and the day itself has close 10 and adjusted
        // 10 (ratio 1), so change is 4. For a dividend, the day before has 10.5 and 10.29 (ratio
        // 0.98) and the day's ratio is 1, so change is about 1.0204.
        const double change = (day.adjusted / day.close) / (before.adjusted / before.close);
        if (std::fabs(change - 1) < 0.0005) continue;
        CorporateAction action;
        action.date = day.date;
        // 1.25 and 0.8 are reciprocals, so a reverse split (change below 1) is caught the same
        // way; the 4-for-1 case gives splitFactor 4.
        if (change >= 1.25 || change <= 0.8)
            action.splitFactor = change;
        else
            action.dividend = before.close * std::fabs(1 - 1 / change);
        actions.push_back(std::move(action));
    }
    return actions;
}

// EODHD's daily CSV: "Date,Open,High,Low,Close,Adjusted_close,Volume".
std::vector<AdjustedDay> AdjustedDaysOfCsv(std::string_view answer) {
    std::vector<AdjustedDay> days;
    const std::vector<std::string> lines = SplitLines(answer);
    if (lines.empty()) return days;
    std::vector<std::string_view> fields;
    SplitAtCommas(lines.front(), fields);
    std::size_t date = fields.size(), close = fields.size(), adjusted = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Titles are lower-cased, so "Adjusted_close" matches.
        std::string title(TrimBlanks(fields[i]));
        std::transform(title.begin(), title.end(), title.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (title == "date") date = i;
        if (title == "close") close = i;
        if (title == "adjusted_close") adjusted = i;
    }
    if (date == fields.size() || close == fields.size() || adjusted == fields.size()) return days;
    // Lines too short to hold all three columns are skipped.
    const std::size_t needed = std::max({date, close, adjusted});
    for (std::size_t n = 1; n < lines.size(); ++n) {
        SplitAtCommas(lines[n], fields);
        if (needed >= fields.size()) continue;
        days.push_back({std::string(TrimBlanks(fields[date]).substr(0, 10)), NumberOr(fields[close], 0),
                        NumberOr(fields[adjusted], 0)});
    }
    return days;
}

double JsonNumber(const nlohmann::json& bar, const char* key, double otherwise) {
    const auto it = bar.find(key);
    if (it == bar.end()) return otherwise;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) return NumberOr(it->get_ref<const std::string&>(), otherwise);
    return otherwise;
}

// Market Stack: {"data": [{"date": "2024-06-10T00:00:00+0000", "split_factor": 4.0, "dividend": 0.0, ...}]}.
}  // namespace

std::vector<CorporateAction> CorporateActionsOfJson(std::string_view answer) {
    std::vector<CorporateAction> actions;
    // Parsed without exceptions: bad text yields a discarded value, which is not an object, so the
    // result is empty.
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
        // A missing or non-numeric split_factor reads as 1 and a missing or non-numeric dividend
        // as 0.
        action.splitFactor = JsonNumber(bar, "split_factor", 1);
        action.dividend = JsonNumber(bar, "dividend", 0);
        if (Worth(action)) actions.push_back(std::move(action));
    }
    return actions;
}

namespace {

// EODHD's daily JSON: [{"date": "2024-06-10", "close": 10.5, "adjusted_close": 10.29, ...}].
std::vector<AdjustedDay> AdjustedDaysOfJson(std::string_view answer) {
    std::vector<AdjustedDay> days;
    const nlohmann::json root = nlohmann::json::parse(answer, nullptr, false);
    if (!root.is_array()) return days;
    for (const auto& bar : root) {
        if (!bar.is_object()) continue;
        const auto date = bar.find("date");
        if (date == bar.end() || !date->is_string()) continue;
        // A missing close reads as 0, so pairs with that day are skipped later.
        days.push_back({date->get_ref<const std::string&>().substr(0, 10), JsonNumber(bar, "close", 0),
                        JsonNumber(bar, "adjusted_close", 0)});
    }
    return days;
}

}  // namespace

std::vector<CorporateAction> CorporateActionsOfAdjustedClose(std::string_view answer) {
    const std::string_view start = TrimBlanks(answer);
    // The first non-blank character decides the format; anything else, including an empty answer,
    // goes to the CSV reader.
    const bool json = !start.empty() && (start.front() == '[' || start.front() == '{');
    return FromAdjustedRatio(json ? AdjustedDaysOfJson(answer) : AdjustedDaysOfCsv(answer));
}

}  // namespace tv
