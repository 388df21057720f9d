// Alpha Vantage: one /query path; the function parameter chooses daily,
// daily adjusted, intraday or the symbol search. CSV, newest first. Errors
// and limits come as JSON with status 200.

#include <fmt/format.h>

#include "Directory.h"
#include "Prices.h"
#include "Service.h"

namespace servicesim {
namespace {

constexpr int kCompactPoints = 100;
constexpr Day kFirstFullDay = 10957;  // 2000-01-03, where "full" series begin here

Answer Information(const std::string& text) {
    return Json(200, fmt::format("{{\n    \"Information\": \"{}\"\n}}", text));
}

Answer InvalidCall(const std::string& function) {
    return Json(200, fmt::format("{{\n    \"Error Message\": \"Invalid API call. Please retry or visit the "
                                 "documentation (https://www.alphavantage.co/documentation/) for {}.\"\n}}",
                                 function));
}

Answer Premium() {
    return Information(
        "Thank you for using Alpha Vantage! This is a premium endpoint. You may subscribe to any of the "
        "premium plans at https://www.alphavantage.co/premium/ to instantly unlock all premium "
        "endpoints");
}

Answer Daily(const Call& call, bool adjusted) {
    const bool full = call.Param("outputsize") == "full";
    if (call.config.freePlan && (adjusted || full)) return Premium();
    const Day last = LastTradingDayOnOrBefore(call.config.today);
    std::vector<Bar> bars =
        full ? DailyBars(call.symbol, kFirstFullDay, last) : LastDailyBars(call.symbol, last, kCompactPoints);
    std::string csv = adjusted
                          ? "timestamp,open,high,low,close,adjusted_close,volume,dividend_amount,split_coefficient\r\n"
                          : "timestamp,open,high,low,close,volume\r\n";
    csv.reserve(bars.size() * 64);
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        csv += fmt::format("{},{},{},{},{}", IsoDate(bar->day), Fixed(bar->open, 4), Fixed(bar->high, 4),
                           Fixed(bar->low, 4), Fixed(bar->close, 4));
        if (adjusted)
            csv += fmt::format(",{},{},0.0000,{}\r\n",
                               Fixed(bar->close * AdjustmentOf(call.config, call.symbol, bar->day), 4), bar->volume,
                               SplitsOn(call.config, call.symbol, bar->day) ? "2.0" : "1.0");
        else
            csv += fmt::format(",{}\r\n", bar->volume);
    }
    return Csv(std::move(csv));
}

Answer Intraday(const Call& call) {
    const std::string interval = call.Param("interval");
    const int minutes = interval == "1min"    ? 1
                        : interval == "5min"  ? 5
                        : interval == "30min" ? 30
                        : interval == "60min" ? 60
                                              : 15;
    // The latest 100 bars, newest first, reaching back over as many days as needed.
    std::string csv = "timestamp,open,high,low,close,volume\r\n";
    int points = 0;
    for (Day day = LastTradingDayOnOrBefore(call.config.today); points < kCompactPoints;
         day = PreviousTradingDay(day)) {
        const auto bars = IntradayBars(call.symbol, day, minutes);
        for (auto piece = bars.rbegin(); piece != bars.rend() && points < kCompactPoints; ++piece, ++points)
            csv += fmt::format("{} {:02d}:{:02d}:00,{},{},{},{},{}\r\n", IsoDate(day), piece->hour, piece->minute,
                               Fixed(piece->bar.open, 4), Fixed(piece->bar.high, 4), Fixed(piece->bar.low, 4),
                               Fixed(piece->bar.close, 4), piece->bar.volume);
    }
    return Csv(std::move(csv));
}

Answer SymbolSearch(const Call& call) {
    std::string csv = "symbol,name,type,region,marketOpen,marketClose,timezone,currency,matchScore\r\n";
    for (const Listing& listing : Search(call.Param("keywords"), 10))
        csv += fmt::format("{},{},Equity,United States,09:30,16:00,UTC-04,USD,1.0000\r\n", listing.code, listing.name);
    return Csv(std::move(csv));
}

Answer Query(const Call& call) {
    const std::string function = call.Param("function");
    if (function == "TIME_SERIES_DAILY") return Daily(call, false);
    if (function == "TIME_SERIES_DAILY_ADJUSTED") return Daily(call, true);
    if (function == "TIME_SERIES_INTRADAY") return Intraday(call);
    if (function == "SYMBOL_SEARCH") return SymbolSearch(call);
    return InvalidCall(function.empty() ? "the function you asked" : function);
}

}  // namespace

Service AlphaVantage() {
    Service service;
    service.name = "alphavantage";
    service.environmentVariable = "TALLYVANE_ALPHAVANTAGE_URL";
    // The search has no symbol parameter; "symbol" is only read by the quote functions.
    service.endpoints = {{R"(/query/?)", "symbol", false, Query}};
    service.keyOf = [](const httplib::Request& request) {
        return request.has_param("apikey") ? request.get_param_value("apikey") : std::string();
    };
    service.badKey = [](bool) {
        return Json(200,
                    "{\n    \"Error Message\": \"the parameter apikey is invalid or missing. Please claim your "
                    "free API key on (https://www.alphavantage.co/support/#api-key). It should take less than 20 "
                    "seconds.\"\n}");
    };
    service.unknownSymbol = [](const Call& call) { return InvalidCall(call.Param("function")); };
    service.noData = [](const Call& call) { return InvalidCall(call.Param("function")); };
    service.planRestricted = [](const Call&) { return Premium(); };
    service.allowanceUsedUp = [] {
        return Information(
            "Thank you for using Alpha Vantage! Our standard API rate limit is 25 requests per day. "
            "Please subscribe to any of the premium plans at https://www.alphavantage.co/premium/ to "
            "instantly remove all daily rate limits.");
    };
    service.tooManyRequests = PlainTooManyRequests;
    return service;
}

}  // namespace servicesim
