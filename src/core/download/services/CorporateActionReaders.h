#pragma once
// Readers of the splits and dividends in daily answers, shared by the
// services whose answers name them: a CSV answer with a split column and a
// dividend column, a JSON answer with split_factor and dividend keys, and
// an answer with a close and an adjusted close that move apart at each
// split or dividend (a change of their ratio from one day to the next shows
// one on the later day). Each service's profile row picks its reader
// (ServiceProfile::corporateActions).

#include <string_view>
#include <vector>

#include "download/CorporateActions.h"

namespace tv {

// The column titles of a CSV answer that name a day, a split and a dividend.
struct CorporateActionTitles {
    std::string_view date, split, dividend;
};

std::vector<CorporateAction> CorporateActionsOfCsv(std::string_view answer, const CorporateActionTitles& titles);
std::vector<CorporateAction> CorporateActionsOfJson(std::string_view answer);
std::vector<CorporateAction> CorporateActionsOfAdjustedClose(std::string_view answer);

}  // namespace tv
