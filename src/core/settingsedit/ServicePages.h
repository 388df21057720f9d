#pragma once
// The web sites of the five data services, where the user opens an account
// and finds the API key.

#include <string>

namespace tv {

enum class ServiceSite { AlphaVantage, Tiingo, MarketData, MarketStack, Eodhd };

// The service's home page; for Alpha Vantage with a paid plan its premium page.
std::string ServiceWebPage(ServiceSite site, bool alphaVantagePaid);

}  // namespace tv
