// Market Stack: end-of-day and intraday bars as JSON, a "pagination"
// object and a "data" array, newest first. End-of-day records begin with
// "open" and end with "date"; quota headers count down per request.

#include <fmt/format.h>

#include "Prices.h"
#include "Service.h"

namespace servicesim {
namespace {

std::string Number(double value) { return Short(value); }

std::string Error(const char* code, const char* message) {
    return fmt::format(R"({{"error":{{"code":"{}","message":"{}"}}}})", code, message);
}

std::string Page(long limit, std::size_t count, const std::string& records) {
    return fmt::format(R"({{"pagination":{{"limit":{},"offset":0,"count":{},"total":{}}},"data":[{}]}})", limit, count,
                       count, records);
}

long LimitParam(const Call& call, long fallback) {
    const std::string text = call.Param("limit");
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 5) return fallback;
    return std::max(1L, std::min(1000L, std::stol(text)));
}

Answer EndOfDay(const Call& call) {
    const Day today = call.config.today;
    const auto from = ParseIsoDate(call.Param("date_from"));
    const auto to = ParseIsoDate(call.Param("date_to"));
    const long limit = LimitParam(call, 100);
    const Day last = std::min(to.value_or(today), today);
    const Day first = from ? *from : last - 400;
    auto bars = DailyBars(call.symbol, first, last);
    std::string records;
    std::size_t count = 0;
    const std::string symbol = Upper(call.symbol);
    for (auto bar = bars.rbegin(); bar != bars.rend() && static_cast<long>(count) < limit; ++bar, ++count) {
        if (!records.empty()) records += ',';
        records += fmt::format(
            R"({{"open":{},"high":{},"low":{},"close":{},"volume":{}.0,"adj_high":{},"adj_low":{},"adj_close":{},)"
            R"("adj_open":{},"adj_volume":{}.0,"split_factor":1.0,"dividend":0.0,"name":"{}","exchange_code":"NASDAQ",)"
            R"("asset_type":"Stock","price_currency":"usd","symbol":"{}","exchange":"XNAS","date":"{}T00:00:00+0000"}})",
            Number(bar->open), Number(bar->high), Number(bar->low), Number(bar->close), bar->volume,
            Number(bar->high * kAdjustment), Number(bar->low * kAdjustment), Number(bar->close * kAdjustment),
            Number(bar->open * kAdjustment), bar->volume, symbol, symbol, IsoDate(bar->day));
    }
    return Json(200, Page(limit, count, records));
}

Answer Intraday(const Call& call) {
    if (call.config.freePlan)
        return Json(403, Error("function_access_restricted",
                               "Your current Subscription Plan does not support this API Function."));
    const std::string interval = call.Param("interval");
    const int minutes = interval == "1min"    ? 1
                        : interval == "5min"  ? 5
                        : interval == "10min" ? 10
                        : interval == "15min" ? 15
                        : interval == "1hour" ? 60
                                              : 30;
    const long limit = LimitParam(call, 100);
    const std::string symbol = Upper(call.symbol);
    std::string records;
    long count = 0;
    for (Day day = LastTradingDayOnOrBefore(call.config.today); count < limit; day = PreviousTradingDay(day)) {
        const auto bars = IntradayBars(call.symbol, day, minutes);
        for (auto piece = bars.rbegin(); piece != bars.rend() && count < limit; ++piece, ++count) {
            // The newest bars of a session in progress carry "last" but no close yet.
            const bool noClose = call.fault == Fault::AllNullClose || (call.fault == Fault::NullClose && count < 3);
            if (!records.empty()) records += ',';
            records += fmt::format(
                R"({{"open":{},"high":{},"low":{},"last":{},"close":{},"volume":{},"date":"{}T{:02d}:{:02d}:00+0000",)"
                R"("symbol":"{}","exchange":"IEXG"}})",
                Number(piece->bar.open), Number(piece->bar.high), Number(piece->bar.low), Number(piece->bar.close),
                noClose ? "null" : Number(piece->bar.close),
                noClose ? std::string("null") : std::to_string(piece->bar.volume) + ".0", IsoDate(day), piece->hour + 4,
                piece->minute, symbol);
        }
    }
    return Json(200, Page(limit, static_cast<std::size_t>(count), records));
}

}  // namespace

Service MarketStack() {
    Service service;
    service.name = "marketstack";
    service.environmentVariable = "TALLYVANE_MARKETSTACK_URL";
    service.endpoints = {
        {R"(/v2/eod/?)", "symbols", false, EndOfDay},
        {R"(/v2/intraday/?)", "symbols", false, Intraday},
    };
    service.keyOf = [](const httplib::Request& request) {
        return request.has_param("access_key") ? request.get_param_value("access_key") : std::string();
    };
    service.badKey = [](bool missing) {
        return missing ? Json(401, Error("missing_access_key", "You have not supplied an API Access Key."))
                       : Json(401, Error("invalid_access_key", "You have not supplied a valid API Access Key."));
    };
    service.unknownSymbol = [](const Call&) {
        return Json(422, Error("no_valid_symbols_provided", "At least one valid symbol must be provided."));
    };
    service.noData = [](const Call& call) { return Json(200, Page(LimitParam(call, 100), 0, "")); };
    service.planRestricted = [](const Call&) {
        return Json(403, Error("function_access_restricted",
                               "Your current Subscription Plan does not support this API Function."));
    };
    service.allowanceUsedUp = [] {
        return Json(429, Error("usage_limit_reached",
                               "Your monthly usage limit has been reached. Please upgrade your Subscription Plan."));
    };
    service.tooManyRequests = [] {
        Answer answer =
            Json(429, Error("rate_limit_reached",
                            "You have exceeded the maximum rate limitation allowed on your subscription plan."));
        answer.headers.emplace_back("Retry-After", "1");
        return answer;
    };
    service.quotaHeaders = [](Answer& answer, long limit, long remaining) {
        answer.headers.emplace_back("x-quota-limit", std::to_string(limit));
        answer.headers.emplace_back("x-quota-remaining", std::to_string(remaining));
    };
    return service;
}

}  // namespace servicesim
