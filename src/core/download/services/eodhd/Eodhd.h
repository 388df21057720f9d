#pragma once
// EODHD: historical quotes as CSV in the standard column order, real-time
// quotes as CSV or JSON (the service documents both).

#include <string>
#include <string_view>

#include "download/services/Service.h"

namespace tv {

inline constexpr DownloadSource kEodhdSource{"eodhd"};
inline constexpr RateLimitKey kEodHdRateLimit{"EODHD Rate Limit", "20", 20};

inline constexpr std::string_view kEodHdKeyPlaceholder = "yourEodHdKey";
inline constexpr std::string_view kUrlEodHdLatest = "/api/real-time/SYMBOL?api_token=yourEodHdKey&format=csv";
inline constexpr std::string_view kUrlEodHdHistory =
    "/api/eod/SYMBOL?from=startDTM&to=sEndDTM&period=d&api_token=yourEodHdKey&fmt=csv";

// Latest (real-time) quotes, CSV or JSON.
void ConvertEODHDLive(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
                      ConversionNotes* notes = nullptr);
// Historical CSV is already in the standard column order: its lines keep
// their text; service notices (JSON) are taken out, and lines whose prices
// or volume are no usable number too.
void ConvertEodHdHistory(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
                         ConversionNotes* notes = nullptr);

// Latest quotes of more than 100 funds of one exchange in one bulk request
// (EodhdBulk.cpp).
extern const SharedLatestRequest kEodhdBulkLatest;

extern const TickerSearchParts kEodhdSearch;
extern const Service kEodhdService;

}  // namespace tv
