#pragma once
// Market Data: daily candles as CSV, for latest and historical quotes; what
// is left of the allowance comes in an answer header.

#include <string>
#include <string_view>

#include "download/services/Service.h"

namespace tv {

inline constexpr DownloadSource kMarketDataSource{"marketdata"};
// An emptied Market Data box has always stood for 0, while a file without
// the key reads 100.
inline constexpr RateLimitKey kMarketDataRateLimit{"Market Data Rate Limit", "100", 0};

inline constexpr std::string_view kMktDataKeyPlaceholder = "yourMktDataKey";
inline constexpr std::string_view kUrlMktDataLatest =
    "/v1/stocks/candles/D/SYMBOL/?format=csv&adjustsplits=true&adjustdividends=true&dateformat=timestamp&human=true"
    "&token=yourMktDataKey";
inline constexpr std::string_view kUrlMktDataHistory =
    "/v1/stocks/candles/D/SYMBOL/?format=csv&from=startDTM&to=sEndDTM&adjustsplits=true&adjustdividends=true"
    "&dateformat=timestamp&human=true&token=yourMktDataKey";

// Replaces the raw text (any line ends) with the standard quote text.
void ConvertMktData(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
                    ConversionNotes* notes = nullptr);

extern const Service kMarketDataService;

}  // namespace tv
