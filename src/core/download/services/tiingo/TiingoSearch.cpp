// Tiingo's ticker search answers CSV with a title line.

#include "download/services/tiingo/Tiingo.h"

namespace tv {
namespace {

std::string SearchUrl(std::string_view text, std::string_view key, bool) {
    return "/tiingo/utilities/search?query=" + std::string(text) + "&format=csv&token=" + std::string(key);
}

}  // namespace

const TickerSearchParts kTiingoSearch = {
    .editorButton = 0,
    .makeUrl = SearchUrl,
    .offersBondsOnly = false,
    .csvCodeTitle = "ticker",
    .csvExchangeTitle = "exchange",
    .csvTypeTitle = "assettype",
    .readJsonMatches = nullptr,
};

}  // namespace tv
