#pragma once
// Where each data service is reached: scheme, host and port, no path. The
// built-in defaults are the services' public HTTPS API addresses; an
// environment variable per service replaces one (tests, the demo and the
// benchmarks point them at the local imitation of the services this way).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Environment.h"
#include "download/SourceTable.h"

namespace tv {

struct ServiceBases {
    std::string alphaVantage = "https://www.alphavantage.co";
    std::string tiingo = "https://api.tiingo.com";
    std::string marketData = "https://api.marketdata.app";
    std::string marketStack = "https://api.marketstack.com";
    std::string eodHd = "https://eodhd.com";

    // The base of a source; empty for None and MarketWatch.
    std::string BaseFor(DownloadSource source) const;
};

// The environment variable that replaces the base of a source
// ("TALLYVANE_TIINGO_URL" ...); empty for None and MarketWatch.
std::string_view HostVariableFor(DownloadSource source);

// "http://host[:port]" or "https://host[:port]" with the scheme in lower
// case and a single trailing "/" dropped; nothing for anything else (another
// scheme, a path, a query, user information, blanks, a bad port).
std::optional<std::string> NormaliseServiceBase(std::string_view value);

// The defaults with every valid environment override applied. An override
// that is set but not valid is ignored, and a message saying so is added to
// notices.
ServiceBases ServiceBasesFromEnvironment(const EnvironmentLookup& environment, std::vector<std::string>& notices);

}  // namespace tv
