#pragma once
// What every service imitation provides: its request paths, how it answers
// with data, and how it says no (bad key, unknown symbol, no data, plan,
// used-up allowance, too many requests). The server (Server.cpp) decides
// which of these a request gets; the service files only know their layouts.

#include <httplib.h>

#include <functional>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "Calendar.h"

namespace servicesim {

struct SimConfig {
    std::string key = "demo";
    int latencyMs = 0;
    int connectLatencyMs = 0;            // added once per new connection, like the handshakes of HTTPS
    Day today = 0;                       // "today" as the services see it
    bool freePlan = false;               // answer plan restrictions as for a free account
    int stallSeconds = 30;               // how long a stalled answer stays silent
    int slowMs = 1000;                   // how long a slow answer waits before its headers
    int trickleSeconds = 20;             // how long a trickled answer takes to arrive whole
    std::map<std::string, long> limits;  // service name -> requests allowed
    bool refuseBulk = false;             // EODHD's bulk requests get the plan's refusal
    std::string tallyPath;               // where the requests and answer bytes are written at the end
    Day splitDay = 0;                    // symbols named SPLIT... split 2:1 on this day; 0: never
};

struct Answer {
    int status = 200;
    std::string contentType = "text/csv";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

inline Answer Csv(std::string body) { return {200, "text/csv", std::move(body), {}}; }
inline Answer Json(int status, std::string body) { return {status, "application/json", std::move(body), {}}; }
inline Answer Text(int status, std::string body) { return {status, "text/plain", std::move(body), {}}; }

// Faults and special cases are chosen by the symbol (before any exchange
// suffix, letter case ignored), so a download list alone can ask for them.
enum class Fault {
    None,
    Stall,          // FAULT-STALL: headers, then silence
    Reset,          // FAULT-RESET: the connection closes in the middle of the body
    Truncate,       // FAULT-TRUNC: fewer bytes than Content-Length promised
    TooManyOnce,    // FAULT-429: 429 with Retry-After the first time, then data
    TooManyAlways,  // FAULT-429-ALWAYS
    ServerError,    // FAULT-500
    Unavailable,    // FAULT-503 (with Retry-After)
    Slow,           // FAULT-SLOW: waits before answering
    Plan,           // FAULT-PLAN: the plan does not cover this request
    NoData,         // NODATA: the symbol exists but has no quotes
    Unknown,        // UNKNOWN...: the service does not know the symbol
    NullClose,      // NULLCLOSE: the newest intraday bars have no close yet
    AllNullClose,   // ALLNULLCLOSE: no intraday bar has a close
    Trickle,        // FAULT-TRICKLE: the data arrive a few bytes at a time
    HtmlPage,       // FAULT-HTML: a maintenance page in HTML with status 200
    HugeError,      // FAULT-HUGEERROR: a 20 MB error text with control characters
};
Fault FaultOf(const std::string& symbol);

// One request as a service handler sees it.
struct Call {
    const httplib::Request& request;
    const SimConfig& config;
    std::string symbol;  // from the path or the query; may be empty
    Fault fault = Fault::None;

    std::string Param(const std::string& name) const {
        return request.has_param(name.c_str()) ? request.get_param_value(name.c_str()) : std::string();
    }
};

struct Endpoint {
    std::string pathPattern;  // regular expression of the whole path; group 1 is the symbol if any
    std::string symbolParam;  // query parameter holding the symbol, when not in the path
    bool search = false;      // ticker search: the symbol is a free text, no faults
    std::function<Answer(const Call&)> answer;
};

struct Service {
    std::string name;  // as used by --limit and in the environment
    std::string environmentVariable;
    std::vector<Endpoint> endpoints;
    // The API key of a request, from wherever this service takes it.
    std::function<std::string(const httplib::Request&)> keyOf;
    std::function<Answer(bool missing)> badKey;
    std::function<Answer(const Call&)> unknownSymbol;
    std::function<Answer(const Call&)> noData;
    std::function<Answer(const Call&)> planRestricted;
    std::function<Answer()> allowanceUsedUp;
    std::function<Answer()> tooManyRequests;
    // Adds per-request quota headers; remaining counts down per request.
    std::function<void(Answer&, long limit, long remaining)> quotaHeaders;
};

Service Tiingo();
Service AlphaVantage();
Service MarketData();
Service MarketStack();
Service Eodhd();

// Whether the symbol splits 2:1 on the day (symbols whose name, before any
// exchange suffix, begins with SPLIT, on --split-day).
bool SplitsOn(const SimConfig& config, const std::string& symbol, Day day);
// The factor of the adjusted prices of a day: kAdjustment, halved for the
// days before a split of the symbol.
double AdjustmentOf(const SimConfig& config, const std::string& symbol, Day day);

// Helpers shared by the service files.
Answer PlainTooManyRequests();  // 429 "Too Many Requests" with Retry-After: 1
std::string Lower(std::string text);
std::string Upper(std::string text);
bool Contains(const std::string& text, const std::string& part);  // letter case ignored

}  // namespace servicesim
