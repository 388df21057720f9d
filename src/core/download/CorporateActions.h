#pragma once
// Splits and dividends that a service's answer of daily prices names. A
// run that merges new days into existing files fetches the whole history
// again when one of them falls in the fetched days, since the adjusted
// prices of every earlier day change with it.

#include <string>
#include <string_view>
#include <vector>

#include "model/DownloadSource.h"

namespace tv {

struct CorporateAction {
    std::string date;        // "YYYY-MM-DD"
    double splitFactor = 1;  // new shares per old share; 1: no split
    double dividend = 0;     // cash per share; 0: none
};

// The splits and dividends in an answer of the source, in answer order, as
// its profile's reader finds them; none for a source whose answers do not
// name them.
std::vector<CorporateAction> CorporateActionsIn(DownloadSource source, std::string_view answer);

}  // namespace tv
