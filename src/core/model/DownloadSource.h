#pragma once
// The data services a download can come from. What the program knows about
// each of them stands in the service profile table (download/ServiceProfiles.h).

namespace tv {

// In the order the program tests the sources wherever it looks for one.
enum class DownloadSource { None, AlphaVantage, Tiingo, MarketData, MarketStack, EodHd, MarketWatch };

}  // namespace tv
