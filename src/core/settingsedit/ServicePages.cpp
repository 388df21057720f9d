#include "settingsedit/ServicePages.h"

namespace tv {

std::string ServiceWebPage(ServiceSite site, bool alphaVantagePaid) {
    switch (site) {
        case ServiceSite::AlphaVantage:
            return alphaVantagePaid ? "https://www.alphavantage.co/premium/" : "https://www.alphavantage.co/";
        case ServiceSite::Tiingo: return "https://www.tiingo.com/";
        case ServiceSite::MarketData: return "https://www.marketdata.app/";
        case ServiceSite::MarketStack: return "https://marketstack.com/";
        case ServiceSite::Eodhd: return "https://eodhd.com/";
    }
    return {};
}

}  // namespace tv
