/*
 * Builds the results line from a match: the code, a comma, then the name up to its first comma, or
 * the whole name when it has none.
 */
#include "download/services/TickerSearchParts.h"

namespace tv {

std::string SearchMatch::Line() const {
    const std::string_view shownName = std::string_view(name).substr(0, name.find(','));
    return code + "," + std::string(shownName);
}

}  // namespace tv
