#pragma once
// The request URL templates of the five services (path and query, appended
// to the service's base address; the service profiles say which is whose)
// and how a run fills in its source's template: first the template choice,
// then the dates (historical quotes), then, per fund, the code (see
// UrlList.h). The API key is not filled in here: the chosen template holds
// the key marker, and the transfer that sends a request puts the key in its
// place (ApiKeyFetcher.h), so no request, plan or logged URL holds the key.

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

// Stands for the API key in a chosen template and in the URLs made from it.
// Fund codes and dates are percent-encoded, so they can never make it.
inline constexpr std::string_view kApiKeyMarker = "{apikey}";

// The URL with the key marker replaced by the key, percent-encoded.
std::string WithApiKey(std::string_view url, std::string_view key);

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

// Sets the selected source's template for latest or historical quotes with
// the key marker in place of its key placeholder. A historical template that depends on the range
// (Alpha Vantage) is left empty until ChooseTemplateByRange; no source
// selected leaves it empty.
void ChooseUrlTemplates(const Settings& settings, DownloadRequest& request);

// True when a historical range starting at firstDate (a day number) asks
// Alpha Vantage for its full series: (today - firstDate) * 5 / 7 estimated
// trading days of 100 or more.
bool AlphaVantageNeedsFullSeries(long firstDate, long today);

// For a source whose historical template depends on the range: sets it by
// the range from firstDate to today and the account, with the key marker.
// Other sources keep their template.
void ChooseTemplateByRange(long firstDate, long today, const Settings& settings, DownloadRequest& request);

// For a source whose historical template depends on the range: the short
// one (adjusted for a premium account) with the key marker, as for the last
// trading day before today. Other sources keep their template.
void ChooseShortRangeTemplate(const Settings& settings, DownloadRequest& request);

// Replaces "startDTM" and "sEndDTM" in the template. The dates are
// "yyyy-mm-dd" text.
void FillDatesIntoUrls(std::string_view startDate, std::string_view endDate, DownloadRequest& request);

}  // namespace tv
