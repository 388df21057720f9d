#pragma once
// Alpha Vantage: 15-minute bars for latest quotes and a daily series (compact
// or full, adjusted for a premium account) for historical quotes, as CSV.

#include <string>
#include <string_view>

#include "download/services/Service.h"

namespace tv {

inline constexpr DownloadSource kAlphaVantageSource{"alphavantage"};
inline constexpr RateLimitKey kAlphaVantageRateLimit{"Alpha Vantage Rate Limit", "25", 25};

inline constexpr std::string_view kAvKeyPlaceholder = "yourAvAPIkey";

inline constexpr std::string_view kUrlAvLatest =
    "/query?function=TIME_SERIES_INTRADAY&symbol=SYMBOL&interval=15min&apikey=yourAvAPIkey&datatype=csv";
inline constexpr std::string_view kUrlAvDailyCompact =
    "/query?function=TIME_SERIES_DAILY&symbol=SYMBOL&outputsize=compact&apikey=yourAvAPIkey&datatype=csv";
inline constexpr std::string_view kUrlAvAdjustedCompact =
    "/query?function=TIME_SERIES_DAILY_ADJUSTED&symbol=SYMBOL&outputsize=compact&apikey=yourAvAPIkey&datatype=csv";
inline constexpr std::string_view kUrlAvDailyFull =
    "/query?function=TIME_SERIES_DAILY&symbol=SYMBOL&outputsize=full&apikey=yourAvAPIkey&datatype=csv";
inline constexpr std::string_view kUrlAvAdjustedFull =
    "/query?function=TIME_SERIES_DAILY_ADJUSTED&symbol=SYMBOL&outputsize=full&apikey=yourAvAPIkey&datatype=csv";

// The daily template: compact (latest 100 points) or full, adjusted for a
// premium account.
std::string_view AlphaVantageDailyTemplate(bool full, bool bAlphaVpaid);

// True when a historical range starting at firstDate (a day number) asks for
// the full series: (today - firstDate) * 5 / 7 estimated trading days of 100
// or more.
bool AlphaVantageNeedsFullSeries(long firstDate, long today);

// Replaces the raw text (any line ends) with the standard quote text; latest
// quotes become one daily line per fund.
void ConvertAV(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
               ConversionNotes* notes = nullptr);

// Date filter of the lines: header lines are kept, a line dated after the end
// date is dropped, one before the start date is dropped for historical
// quotes. A line whose date cannot be read is reported and dropped.
bool KeepLine(std::string_view line, const DownloadRequest& request, ErrorSink& errors);

extern const TickerSearchParts kAlphaVantageSearch;
extern const Service kAlphaVantageService;

}  // namespace tv
