// EODHD's search answers a JSON array of matches; a download asks for
// CODE.EXCHANGE, so the code of a match carries its exchange.

#include "download/services/eodhd/Eodhd.h"

namespace tv {
namespace {

using Json = nlohmann::json;

// The text and key are pasted in as given, with no escaping. bondsOnly becomes "1" or "0", and the
// answer is asked for as JSON with at most 100 matches.
std::string SearchUrl(std::string_view text, std::string_view key, bool bondsOnly) {
    return "/api/search/" + std::string(text) + "?api_token=" + std::string(key) +
           "&limit=100&bonds_only=" + (bondsOnly ? "1" : "0") + "&fmt=json";
}

std::string Member(const Json& object, const char* key) {
    const auto found = object.find(key);
    // A key that is absent, or a value that is not a JSON string (a number or null), reads as an
    // empty string.
    if (found == object.end() || !found->is_string()) return {};
    return found->get<std::string>();
}

bool ReadMatchList(const Json& answer, std::vector<SearchMatch>& matches) {
    // Only an answer that is not an array fails; items that are not objects are skipped.
    if (!answer.is_array()) return false;
    for (const auto& item : answer) {
        if (!item.is_object()) continue;
        SearchMatch match;
        match.exchange = Member(item, "Exchange");
        match.code = Member(item, "Code");
        // A match without a code is dropped. A code "AAPL" with exchange "US" becomes "AAPL.US",
        // and an empty exchange leaves the code bare.
        if (match.code.empty()) continue;
        if (!match.exchange.empty()) match.code += "." + match.exchange;
        match.name = Member(item, "Name");
        match.type = Member(item, "Type");
        matches.push_back(std::move(match));
    }
    return true;
}

}  // namespace

const TickerSearchParts kEodhdSearch = {
    .editorButton = 2,
    .makeUrl = SearchUrl,
    .offersBondsOnly = true,
    .csvCodeTitle = {},
    .csvExchangeTitle = {},
    .csvTypeTitle = {},
    .readJsonMatches = ReadMatchList,
};

}  // namespace tv
