// Market Data: daily candles as CSV (human-readable titles when asked),
// dates as "yyyy-mm-dd 00:00:00 -05:00" in New York time or as Unix
// seconds, oldest first; remaining-request headers on every answer.

#include <fmt/format.h>

#include <chrono>

#include "Prices.h"
#include "Service.h"

namespace servicesim {
namespace {

namespace chr = std::chrono;

// New York is on summer time from the second Sunday of March to the first
// Sunday of November.
bool NewYorkSummerTime(Day day) {
    const chr::year_month_day date{chr::sys_days{chr::days{day}}};
    const auto year = date.year();
    const Day start = chr::sys_days{year / chr::March / chr::Sunday[2]}.time_since_epoch().count();
    const Day end = chr::sys_days{year / chr::November / chr::Sunday[1]}.time_since_epoch().count();
    return day >= start && day < end;
}

std::string DateText(Day day, const std::string& dateformat) {
    const bool summer = NewYorkSummerTime(day);
    if (dateformat == "unix") return std::to_string(UnixSeconds(day, summer ? 4 : 5));
    return IsoDate(day) + (summer ? " 00:00:00 -04:00" : " 00:00:00 -05:00");
}

std::optional<Day> ParseDateParam(const std::string& text) {
    if (auto day = ParseIsoDate(text)) return day;
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
        return std::stol(text) / 86400;  // Unix seconds
    return std::nullopt;
}

Answer NoData(const Call& call) {
    const Day before = PreviousTradingDay(call.config.today);
    return Json(404, fmt::format(R"({{"s":"no_data","nextTime":null,"prevTime":{}}})", UnixSeconds(before, 4)));
}

Answer FreeTrial() {
    return Json(
        402,
        R"({"s":"error","errmsg":"Free/Trial users can only access up to 1 year of data. Upgrade your plan for the full history."})");
}

Answer Candles(const Call& call) {
    const Day today = call.config.today;
    const auto from = ParseDateParam(call.Param("from"));
    const auto to = ParseDateParam(call.Param("to"));
    const Day last = std::min(to.value_or(today), today);
    // Without a range the service answers the latest candle.
    const Day first = from ? *from : LastTradingDayOnOrBefore(last);
    if (call.config.freePlan && first < today - 366) return FreeTrial();
    const auto bars = DailyBars(call.symbol, first, last);
    if (bars.empty()) return NoData(call);
    const bool human = call.Param("human") == "true";
    const std::string dateformat = call.Param("dateformat");
    std::string csv = human ? "Date,Open,High,Low,Close,Volume\n" : "t,o,h,l,c,v\n";
    for (const Bar& bar : bars)
        csv += fmt::format("{},{},{},{},{},{}\n", DateText(bar.day, dateformat), Short(bar.open), Short(bar.high),
                           Short(bar.low), Short(bar.close), bar.volume);
    return Csv(std::move(csv));
}

}  // namespace

Service MarketData() {
    Service service;
    service.name = "marketdata";
    service.environmentVariable = "TALLYVANE_MARKETDATA_URL";
    service.endpoints = {{R"(/v1/stocks/candles/D/([^/]+)/?)", "", false, Candles}};
    service.keyOf = [](const httplib::Request& request) {
        if (request.has_param("token")) return request.get_param_value("token");
        const std::string auth = request.get_header_value("Authorization");
        return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
    };
    service.badKey = [](bool) {
        return Json(401,
                    R"({"s":"error","errmsg":"Invalid token. Check the token you sent or sign in to get a new one."})");
    };
    service.unknownSymbol = [](const Call& call) { return NoData(call); };
    service.noData = [](const Call& call) { return NoData(call); };
    service.planRestricted = [](const Call&) { return FreeTrial(); };
    service.allowanceUsedUp = [] {
        return Json(
            429, R"({"s":"error","errmsg":"Daily request limit exceeded. Your limit resets at 9:30am Eastern time."})");
    };
    service.tooManyRequests = [] {
        Answer answer = Json(429, R"({"s":"error","errmsg":"Too many requests. Slow down."})");
        answer.headers.emplace_back("Retry-After", "1");
        return answer;
    };
    service.quotaHeaders = [](Answer& answer, long limit, long remaining) {
        answer.headers.emplace_back("x-api-ratelimit-limit", std::to_string(limit));
        answer.headers.emplace_back("x-api-ratelimit-remaining", std::to_string(remaining));
        answer.headers.emplace_back("x-api-ratelimit-consumed", "1");
    };
    return service;
}

}  // namespace servicesim
