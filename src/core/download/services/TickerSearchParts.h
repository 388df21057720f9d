#pragma once
// What a service that offers a ticker search brings to it: its place among
// the list editor's search buttons, its request, and how its answers list
// the matches. The search itself (search/TickerSearch.h) sends the request,
// recognises refusals and reads CSV tables by these titles.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tv {

struct SearchMatch {
    std::string code;  // as the service wants it in a download list (it may add the exchange)
    std::string name;
    std::string exchange;  // empty where the service sends none
    std::string type;      // "Stock", "Equity", "Common Stock" ...; may be empty

    // The "code,name" line the results window shows; a comma in the name
    // would start a third field, so the name is cut there.
    std::string Line() const;
};

struct TickerSearchParts {
    int editorButton;  // index of its option button in the list editor, from 0
    // Path and query of the request; text and key come percent-encoded.
    std::string (*makeUrl)(std::string_view encodedText, std::string_view encodedKey, bool bondsOnly);
    bool offersBondsOnly;  // the request can ask for bonds only
    // A CSV answer: the titles of the code, exchange and type columns (the
    // name is under "name"); an empty code title: CSV answers are not read.
    std::string_view csvCodeTitle, csvExchangeTitle, csvTypeTitle;
    // A JSON answer: adds its matches and returns true when the answer is a
    // list of matches; nullptr when the service answers in CSV only.
    bool (*readJsonMatches)(const nlohmann::json& answer, std::vector<SearchMatch>& matches);
};

}  // namespace tv
