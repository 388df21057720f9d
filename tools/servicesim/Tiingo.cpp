// Tiingo: end-of-day prices (CSV, oldest first, with the adjusted columns),
// IEX latest quotes and the ticker search.

#include <fmt/format.h>

#include "Directory.h"
#include "Prices.h"
#include "Service.h"

namespace servicesim {
namespace {

// The end date is cut back to today, and a missing or unreadable end date means today. Without a
// start date only the latest trading day up to that end is listed. The adjusted columns are the
// raw prices times kAdjustment, the adjusted volume equals the raw volume, and every row has
// divCash 0.0 and splitFactor 1.0.
std::string DailyCsv(const Call& call) {
    const Day today = call.config.today;
    const auto start = ParseIsoDate(call.Param("startDate"));
    const auto end = ParseIsoDate(call.Param("endDate"));
    const Day last = std::min(end.value_or(today), today);
    // Without a start date the service answers the latest day only.
    const Day first = start ? *start : LastTradingDayOnOrBefore(last);
    // The columns keep Tiingo's order, with close before high, low and open, so the format
    // arguments below must follow the same order.
    std::string csv = "date,close,high,low,open,volume,adjClose,adjHigh,adjLow,adjOpen,adjVolume,divCash,splitFactor\n";
    for (const Bar& bar : DailyBars(call.symbol, first, last))
        csv += fmt::format("{},{},{},{},{},{},{},{},{},{},{},0.0,1.0\n", IsoDate(bar.day), Short(bar.close),
                           Short(bar.high), Short(bar.low), Short(bar.open), bar.volume, Short(bar.close * kAdjustment),
                           Short(bar.high * kAdjustment), Short(bar.low * kAdjustment), Short(bar.open * kAdjustment),
                           bar.volume);
    return csv;
}

// The IEX top-of-book answer as CSV: the latest trading day's bar.
std::string LatestCsv(const Call& call) {
    // prevClose comes from the trading day before the bar's own day. The ask, bid, size and mid
    // columns stay empty, and all three timestamps are the bar's day at 21:00 UTC.
    const Bar bar = DailyBar(call.symbol, LastTradingDayOnOrBefore(call.config.today));
    const Bar before = DailyBar(call.symbol, PreviousTradingDay(bar.day));
    const std::string stamp = IsoDate(bar.day) + "T21:00:00+00:00";
    return fmt::format(
        "ticker,askPrice,askSize,bidPrice,bidSize,high,last,lastSize,timestamp,low,mid,open,prevClose,"
        "quoteTimestamp,lastSaleTimestamp,tngoLast,volume\n"
        "{},,,,,{},{},,{},{},,{},{},{},{},{},{}\n",
        Upper(call.symbol), Short(bar.high), Short(bar.close), stamp, Short(bar.low), Short(bar.open),
        Short(before.close), stamp, stamp, Short(bar.close), bar.volume);
}

// Lists at most 10 listings. permaTicker is a running number, zero-padded to six digits, so the
// third listing gets US000003.
std::string SearchCsv(const Call& call) {
    std::string csv = "name,ticker,permaTicker,openFIGI,assetType,isActive,countryCode\n";
    int number = 1;
    for (const Listing& listing : Search(call.Param("query"), 10))
        csv += fmt::format("{},{},US{:06d},,Stock,True,{}\n", listing.name, listing.code, number++, listing.country);
    return csv;
}

}  // namespace

// The daily endpoint takes the symbol from path group 1, IEX takes it from the tickers query
// parameter, and the search endpoint is marked as a search so the server applies no faults to it.
Service Tiingo() {
    Service service;
    service.name = "tiingo";
    service.environmentVariable = "TALLYVANE_TIINGO_URL";
    service.endpoints = {
        {R"(/tiingo/daily/([^/]+)/prices/?)", "", false, [](const Call& call) { return Csv(DailyCsv(call)); }},
        {R"(/iex/?)", "tickers", false, [](const Call& call) { return Csv(LatestCsv(call)); }},
        {R"(/tiingo/utilities/search/?)", "", true, [](const Call& call) { return Csv(SearchCsv(call)); }},
    };
    // The token query parameter wins over the header. A header such as "Token abc" yields "abc",
    // because the prefix is six characters long. Any other header, or no header, yields an empty
    // key.
    service.keyOf = [](const httplib::Request& request) {
        if (request.has_param("token")) return request.get_param_value("token");
        const std::string auth = request.get_header_value("Authorization");
        return auth.rfind("Token ", 0) == 0 ? auth.substr(6) : std::string();
    };
    service.badKey = [](bool missing) {
        return Json(401, missing ? R"({"detail":"Please supply a token"})" : R"({"detail":"Invalid token."})");
    };
    service.unknownSymbol = [](const Call& call) {
        // On the IEX path an unknown symbol gets 200 with an empty array, as noData does. The
        // other paths get 404 with a detail that names the symbol.
        if (call.request.path.rfind("/iex", 0) == 0) return Json(200, "[]");
        return Json(404, fmt::format(R"({{"detail":"Error: Ticker '{}' not found"}})", call.symbol));
    };
    service.noData = [](const Call&) { return Json(200, "[]"); };
    service.planRestricted = [](const Call&) {
        return Json(403,
                    R"({"detail":"Error: You do not have permission to access this data. Please upgrade your plan."})");
    };
    // A used-up allowance is plain text with 429. The shared helper is used for too many requests.
    service.allowanceUsedUp = [] {
        return Text(429,
                    "Error: You have run over your hourly request allocation. Please upgrade your plan to have "
                    "your limits increased.");
    };
    service.tooManyRequests = PlainTooManyRequests;
    return service;
}

}  // namespace servicesim
