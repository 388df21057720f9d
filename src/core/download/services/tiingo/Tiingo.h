#pragma once
// Tiingo: daily prices (historical) and IEX latest quotes, both as CSV.

#include <string>
#include <string_view>

#include "download/services/Service.h"

namespace tv {

inline constexpr DownloadSource kTiingoSource{"tiingo"};
inline constexpr RateLimitKey kTiingoHourLimit{"Tiingo Hour Limit", "50", 50};
inline constexpr RateLimitKey kTiingoDayLimit{"Tiingo Day Limit", "1000", 1000};

inline constexpr std::string_view kTiingoKeyPlaceholder = "yourTiingoKey";
inline constexpr std::string_view kUrlTiingoLatest = "/iex/?tickers=SYMBOL&format=csv&token=yourTiingoKey";
inline constexpr std::string_view kUrlTiingoHistory =
    "/tiingo/daily/SYMBOL/prices?startDate=startDTM&endDate=sEndDTM&format=csv&token=yourTiingoKey";

// Replaces the raw text (any line ends) with the standard quote text. CSV
// answers are read with their quoting (RFC 4180).
void ConvertTiingo(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
                   ConversionNotes* notes = nullptr);

extern const TickerSearchParts kTiingoSearch;
extern const Service kTiingoService;

}  // namespace tv
