#pragma once
// The request URL templates of the five services (path and query, appended
// to the service's base address) and how a run fills them in: first the
// template choice and the API keys, then the dates (historical quotes), then,
// per fund, the code (see UrlList.h).

#include <string>
#include <string_view>

#include "model/DownloadRequest.h"
#include "model/Settings.h"

namespace tv {

// Placeholders.
inline constexpr std::string_view kSymbolPlaceholder = "SYMBOL";
inline constexpr std::string_view kStartDatePlaceholder = "startDTM";
inline constexpr std::string_view kEndDatePlaceholder = "sEndDTM";
inline constexpr std::string_view kAvKeyPlaceholder = "yourAvAPIkey";
inline constexpr std::string_view kTiingoKeyPlaceholder = "yourTiingoKey";
inline constexpr std::string_view kMktDataKeyPlaceholder = "yourMktDataKey";
inline constexpr std::string_view kMktStackKeyPlaceholder = "yourMktStackKey";
inline constexpr std::string_view kEodHdKeyPlaceholder = "yourEodHdKey";

// Latest quotes.
inline constexpr std::string_view kUrlAvLatest =
    "/query?function=TIME_SERIES_INTRADAY&symbol=SYMBOL&interval=15min&apikey=yourAvAPIkey&datatype=csv";
inline constexpr std::string_view kUrlTiingoLatest = "/iex/?tickers=SYMBOL&format=csv&token=yourTiingoKey";
inline constexpr std::string_view kUrlMktDataLatest =
    "/v1/stocks/candles/D/SYMBOL/?format=csv&adjustsplits=true&adjustdividends=true&dateformat=timestamp&human=true"
    "&token=yourMktDataKey";
inline constexpr std::string_view kUrlMktStackLatest =
    "/v2/intraday?access_key=yourMktStackKey&symbols=SYMBOL&limit=16&interval=30min";
inline constexpr std::string_view kUrlEodHdLatest = "/api/real-time/SYMBOL?api_token=yourEodHdKey&format=csv";

// Historical quotes.
inline constexpr std::string_view kUrlTiingoHist =
    "/tiingo/daily/SYMBOL/prices?startDate=startDTM&endDate=sEndDTM&format=csv&token=yourTiingoKey";
inline constexpr std::string_view kUrlMktDataHist =
    "/v1/stocks/candles/D/SYMBOL/?format=csv&from=startDTM&to=sEndDTM&adjustsplits=true&adjustdividends=true"
    "&dateformat=timestamp&human=true&token=yourMktDataKey";
inline constexpr std::string_view kUrlMktStackHist =
    "/v2/eod?access_key=yourMktStackKey&limit=1000&symbols=SYMBOL&date_from=startDTM&date_to=sEndDTM";
inline constexpr std::string_view kUrlEodHdHist =
    "/api/eod/SYMBOL?from=startDTM&to=sEndDTM&period=d&api_token=yourEodHdKey&fmt=csv";
inline constexpr std::string_view kUrlAvDailyCompact =
    "/query?function=TIME_SERIES_DAILY&symbol=SYMBOL&outputsize=compact&apikey=yourAvAPIkey&datatype=csv";
inline constexpr std::string_view kUrlAvAdjustedCompact =
    "/query?function=TIME_SERIES_DAILY_ADJUSTED&symbol=SYMBOL&outputsize=compact&apikey=yourAvAPIkey&datatype=csv";
inline constexpr std::string_view kUrlAvDailyFull =
    "/query?function=TIME_SERIES_DAILY&symbol=SYMBOL&outputsize=full&apikey=yourAvAPIkey&datatype=csv";
inline constexpr std::string_view kUrlAvAdjustedFull =
    "/query?function=TIME_SERIES_DAILY_ADJUSTED&symbol=SYMBOL&outputsize=full&apikey=yourAvAPIkey&datatype=csv";

// The Alpha Vantage daily template: compact (latest 100 points) or full,
// adjusted for a premium account.
std::string_view AlphaVantageDailyTemplate(bool full, bool bAlphaVpaid);

// Sets the templates for latest quotes (all five) or historical quotes
// (Tiingo, Market Data, Market Stack, EODHD; Alpha Vantage is chosen by
// range later) and fills in the five API keys.
void ChooseUrlTemplates(const Settings& settings, DownloadRequest& request);

// True when a historical range starting at firstDate (a day number) asks
// Alpha Vantage for its full series: (today - firstDate) * 5 / 7 estimated
// trading days of 100 or more.
bool AlphaVantageNeedsFullSeries(long firstDate, long today);

// Sets sUrlAV by the range from firstDate to today and the account, with the
// API key filled in.
void ChooseAlphaVantageTemplate(long firstDate, long today, const Settings& settings, DownloadRequest& request);

// Sets sUrlAV to the compact daily template (adjusted for a premium account)
// with the API key, as for the last trading day before today.
void ChooseAlphaVantageCompactTemplate(const Settings& settings, DownloadRequest& request);

// Replaces "startDTM" and "sEndDTM" in the Tiingo, Market Data, Market Stack
// and EODHD templates. The dates are "yyyy-mm-dd" text.
void FillDatesIntoUrls(std::string_view startDate, std::string_view endDate, DownloadRequest& request);

}  // namespace tv
