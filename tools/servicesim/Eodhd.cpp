// EODHD: end-of-day prices (CSV or JSON, oldest first), the real-time
// quote (JSON unless fmt=csv) and the search (JSON). Codes carry their
// exchange, as in "AAPL.US".

#include <fmt/format.h>

#include "Directory.h"
#include "Prices.h"
#include "Service.h"

namespace servicesim {
namespace {

bool WantsCsv(const Call& call) { return call.Param("fmt") == "csv"; }

Answer EndOfDay(const Call& call) {
    const Day today = call.config.today;
    const auto from = ParseIsoDate(call.Param("from"));
    const auto to = ParseIsoDate(call.Param("to"));
    const Day last = std::min(to.value_or(today), today);
    const Day first = from ? *from : last - 365;
    const auto bars = DailyBars(call.symbol, first, last);
    if (WantsCsv(call)) {
        std::string csv = "Date,Open,High,Low,Close,Adjusted_close,Volume\n";
        for (const Bar& bar : bars)
            csv += fmt::format("{},{},{},{},{},{},{}\n", IsoDate(bar.day), Short(bar.open), Short(bar.high),
                               Short(bar.low), Short(bar.close),
                               Fixed(bar.close * AdjustmentOf(call.config, call.symbol, bar.day), 4), bar.volume);
        return Csv(std::move(csv));
    }
    std::string json = "[";
    for (const Bar& bar : bars) {
        if (json.size() > 1) json += ',';
        json +=
            fmt::format(R"({{"date":"{}","open":{},"high":{},"low":{},"close":{},"adjusted_close":{},"volume":{}}})",
                        IsoDate(bar.day), Short(bar.open), Short(bar.high), Short(bar.low), Short(bar.close),
                        Fixed(bar.close * AdjustmentOf(call.config, call.symbol, bar.day), 4), bar.volume);
    }
    return Json(200, json + "]");
}

constexpr const char* kRealTimeTitles =
    "code,timestamp,gmtoffset,open,high,low,close,volume,previousClose,change,change_p\n";

Answer RealTime(const Call& call) {
    const Bar bar = DailyBar(call.symbol, LastTradingDayOnOrBefore(call.config.today));
    const Bar before = DailyBar(call.symbol, PreviousTradingDay(bar.day));
    const double change = bar.close - before.close;
    const std::string code = Upper(call.symbol);
    const long long stamp = UnixSeconds(bar.day, 20, 0);
    if (WantsCsv(call))
        return Csv(fmt::format("{}{},{},0,{},{},{},{},{},{},{},{}\n", kRealTimeTitles, code, stamp, Short(bar.open),
                               Short(bar.high), Short(bar.low), Short(bar.close), bar.volume, Short(before.close),
                               Fixed(change, 4), Fixed(change / before.close * 100.0, 4)));
    return Json(200,
                fmt::format(R"({{"code":"{}","timestamp":{},"gmtoffset":0,"open":{},"high":{},"low":{},"close":{},)"
                            R"("volume":{},"previousClose":{},"change":{},"change_p":{}}})",
                            code, stamp, Short(bar.open), Short(bar.high), Short(bar.low), Short(bar.close), bar.volume,
                            Short(before.close), Fixed(change, 4), Fixed(change / before.close * 100.0, 4)));
}

// An unknown code in a real-time request: a record of "NA" values.
Answer RealTimeUnknown(const Call& call) {
    const std::string code = Upper(call.symbol);
    if (WantsCsv(call)) return Csv(fmt::format("{}{},NA,0,NA,NA,NA,NA,NA,NA,NA,NA\n", kRealTimeTitles, code));
    return Json(200, fmt::format(R"({{"code":"{}","timestamp":"NA","gmtoffset":0,"open":"NA","high":"NA","low":"NA",)"
                                 R"("close":"NA","volume":"NA","previousClose":"NA","change":"NA","change_p":"NA"}})",
                                 code));
}

Answer SearchAnswer(const Call& call) {
    std::string json = "[";
    const Day last = LastTradingDayOnOrBefore(call.config.today);
    for (const Listing& listing : Search(call.symbol, 100)) {
        if (json.size() > 1) json += ',';
        json +=
            fmt::format(R"({{"Code":"{}","Exchange":"{}","Name":"{}","Type":"Common Stock","Country":"{}",)"
                        R"("Currency":"USD","ISIN":"{}","previousClose":{},"previousCloseDate":"{}"}})",
                        listing.code, listing.exchange, listing.name, listing.country, listing.isin,
                        Short(DailyBar(std::string(listing.code) + "." + listing.exchange, last).close), IsoDate(last));
    }
    return Json(200, json + "]");
}

// The last day's bars of a whole exchange (eod-bulk-last-day): the listed
// codes of the exchange and the made-up codes T001 to T999, JSON with fmt=json,
// CSV otherwise. Refused as for a plan without it with --refuse-bulk.
Answer Bulk(const Call& call) {
    if (call.config.refuseBulk) return Text(403, "Forbidden. Your subscription plan does not include this data.");
    const std::string exchange = Upper(call.symbol);
    std::vector<std::string> codes;
    for (const Listing& listing : Listings())
        if (Upper(listing.exchange) == exchange) codes.emplace_back(listing.code);
    for (int n = 1; n <= 999; ++n) codes.push_back(fmt::format("T{:03}", n));
    const Day day = LastTradingDayOnOrBefore(call.config.today);
    const bool json = call.Param("fmt") == "json";
    std::string body = json ? "[" : "Code,Ex,Date,Open,High,Low,Close,Adjusted_close,Volume\n";
    for (const std::string& code : codes) {
        const Bar bar = DailyBar(code + "." + exchange, day);
        const std::string adjusted = Fixed(bar.close * AdjustmentOf(call.config, code, day), 4);
        if (json) {
            if (body.size() > 1) body += ',';
            body += fmt::format(R"({{"code":"{}","exchange_short_name":"{}","date":"{}","open":{},"high":{},"low":{},)"
                                R"("close":{},"adjusted_close":{},"volume":{}}})",
                                code, exchange, IsoDate(day), Short(bar.open), Short(bar.high), Short(bar.low),
                                Short(bar.close), adjusted, bar.volume);
        } else {
            body += fmt::format("{},{},{},{},{},{},{},{},{}\n", code, exchange, IsoDate(day), Short(bar.open),
                                Short(bar.high), Short(bar.low), Short(bar.close), adjusted, bar.volume);
        }
    }
    return json ? Json(200, body + "]") : Csv(std::move(body));
}

bool IsRealTime(const Call& call) { return call.request.path.rfind("/api/real-time/", 0) == 0; }

}  // namespace

Service Eodhd() {
    Service service;
    service.name = "eodhd";
    service.environmentVariable = "TALLYVANE_EODHD_URL";
    service.endpoints = {
        {R"(/api/eod/([^/]+))", "", false, EndOfDay},
        {R"(/api/real-time/([^/]+))", "", false, RealTime},
        {R"(/api/eod-bulk-last-day/([^/]+))", "", false, Bulk},
        {R"(/api/search/([^/]+))", "", true, SearchAnswer},
    };
    service.keyOf = [](const httplib::Request& request) {
        return request.has_param("api_token") ? request.get_param_value("api_token") : std::string();
    };
    service.badKey = [](bool) { return Text(401, "Unauthenticated"); };
    service.unknownSymbol = [](const Call& call) {
        return IsRealTime(call) ? RealTimeUnknown(call) : Text(404, "Ticker Not Found.");
    };
    service.noData = [](const Call& call) {
        if (IsRealTime(call)) return RealTimeUnknown(call);
        return WantsCsv(call) ? Csv("Date,Open,High,Low,Close,Adjusted_close,Volume\n") : Json(200, "[]");
    };
    service.planRestricted = [](const Call&) {
        return Text(403, "Forbidden. Your subscription plan does not include this data.");
    };
    service.allowanceUsedUp = [] {
        return Text(402, "You exceeded your daily API requests limit. Please upgrade your plan.");
    };
    service.tooManyRequests = PlainTooManyRequests;
    return service;
}

}  // namespace servicesim
