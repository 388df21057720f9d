// EODHD's bulk answer for a whole exchange: the last day's end-of-day bar
// of every code of the exchange in one request
// ("/api/eod-bulk-last-day/US?api_token=...&fmt=json"), which the service
// counts as 100 requests. A latest-quotes list with more than 100 funds of
// one exchange is cheaper that way. The answer is a JSON array of objects
// with "code" (without the exchange), "exchange_short_name", "date",
// "open", "high", "low", "close", "adjusted_close" and "volume"; it is split
// into one real-time answer (CSV) per fund, as the fund's own request would
// have been answered, so that conversion and files are the same.

#include <cctype>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/DayNumber.h"
#include "download/services/ConverterFrame.h"
#include "download/services/eodhd/Eodhd.h"

namespace tv {
namespace {

constexpr std::string_view kRealTimeTitles =
    "code,timestamp,gmtoffset,open,high,low,close,volume,previousClose,change,change_p\n";

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// "AAPL.US": "US"; a code without an exchange has no group.
std::string ExchangeOf(std::string_view code) {
    const auto dot = code.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == code.size()) return {};
    return Upper(code.substr(dot + 1));
}

std::string BulkPath(std::string_view exchange) {
    return fmt::format("/api/eod-bulk-last-day/{}?api_token={}&fmt=json", exchange, kEodHdKeyPlaceholder);
}

// Seconds since 1970 of the day's start (UTC), as the real-time answer's time stamp.
std::string StampOf(std::string_view isoDate) {
    const auto day = ParseIsoDate(isoDate.substr(0, 10));
    const auto epoch = ParseIsoDate("1970-01-01");
    if (!day || !epoch) return {};
    return std::to_string(static_cast<long long>(*day - *epoch) * 86400);
}

// One fund's real-time answer from its bulk record; the "NA" record of a
// code the service does not know when it has none.
std::string RealTimeAnswer(const std::string& code, const nlohmann::json* record) {
    std::string answer(kRealTimeTitles);
    std::string date, open, high, low, close, volume;
    if (record == nullptr || !JsonValueText(*record, "date", date) || StampOf(date).empty() ||
        !JsonValueText(*record, "close", close)) {
        answer += code + ",NA,0,NA,NA,NA,NA,NA,NA,NA,NA\n";
        return answer;
    }
    // A missing price leaves its field empty, as a missing one of the
    // real-time answer would; the conversion then leaves the quote out.
    if (!JsonValueText(*record, "open", open)) open.clear();
    if (!JsonValueText(*record, "high", high)) high.clear();
    if (!JsonValueText(*record, "low", low)) low.clear();
    if (!JsonValueText(*record, "volume", volume)) volume.assign(1, '0');
    answer += fmt::format("{},{},0,{},{},{},{},{},NA,NA,NA\n", code, StampOf(date), open, high, low, close, volume);
    return answer;
}

std::vector<std::string> SplitBulk(std::string_view answer, const std::vector<std::string>& codes) {
    const nlohmann::json root = nlohmann::json::parse(answer, nullptr, false);
    if (!root.is_array()) return {};
    // Every record is of the exchange asked for: "AAPL" there is the list's "AAPL.US".
    std::map<std::string, const nlohmann::json*> byCode;
    for (const auto& record : root) {
        std::string code;
        if (record.is_object() && JsonValueText(record, "code", code)) byCode.emplace(Upper(code), &record);
    }
    std::vector<std::string> answers;
    answers.reserve(codes.size());
    for (const std::string& code : codes) {
        const auto found = byCode.find(Upper(code.substr(0, code.rfind('.'))));
        answers.push_back(RealTimeAnswer(code, found == byCode.end() ? nullptr : found->second));
    }
    return answers;
}

}  // namespace

const SharedLatestRequest kEodhdBulkLatest = {
    .moreThan = 100,
    .cost = 100,
    .groupOf = ExchangeOf,
    .path = BulkPath,
    .split = SplitBulk,
};

}  // namespace tv
