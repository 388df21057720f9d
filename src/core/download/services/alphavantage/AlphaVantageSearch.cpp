// Alpha Vantage's symbol search answers CSV with a title line when asked for
// CSV, and {"bestMatches": [{"1. symbol": ...}]} when it answers JSON.

#include "download/services/alphavantage/AlphaVantage.h"

namespace tv {
namespace {

using Json = nlohmann::json;

// The text and key go in exactly as given, already percent-encoded; the bonds-only flag is
// ignored, in line with offersBondsOnly being false.
std::string SearchUrl(std::string_view text, std::string_view key, bool) {
    return "/query?function=SYMBOL_SEARCH&keywords=" + std::string(text) + "&apikey=" + std::string(key) +
           "&datatype=csv";
}

// A missing key or a value that is not a string gives an empty string.
std::string Member(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return {};
    return found->get<std::string>();
}

// Returns true whenever "bestMatches" is an array, even an empty one, so such an answer counts as
// a list of matches. Items that are not objects or that have no symbol are skipped. Fields go in
// by position: symbol, name, region as the exchange, then type.
bool ReadBestMatches(const Json& answer, std::vector<SearchMatch>& matches) {
    if (!answer.is_object()) return false;
    const auto list = answer.find("bestMatches");
    if (list == answer.end() || !list->is_array()) return false;
    for (const auto& item : *list) {
        if (!item.is_object()) continue;
        SearchMatch match{Member(item, "1. symbol"), Member(item, "2. name"), Member(item, "4. region"),
                          Member(item, "3. type")};
        if (!match.code.empty()) matches.push_back(std::move(match));
    }
    return true;
}

}  // namespace

// The CSV titles are the column names of the search's CSV answer, and the name is read from its
// "name" column.
const TickerSearchParts kAlphaVantageSearch = {
    .editorButton = 1,
    .makeUrl = SearchUrl,
    .offersBondsOnly = false,
    .csvCodeTitle = "symbol",
    .csvExchangeTitle = "region",
    .csvTypeTitle = "type",
    .readJsonMatches = ReadBestMatches,
};

}  // namespace tv
