/*
 * Looks up the offered profile of a source and returns its paid-plan page when asked for and set,
 * else its home page.
 */
#include "settingsedit/ServicePages.h"

#include "download/ServiceProfiles.h"

namespace tv {

std::string ServiceWebPage(DownloadSource source, bool paidPlan) {
    const ServiceProfile* profile = OfferedProfileOf(source);
    if (profile == nullptr) return {};
    if (paidPlan && !profile->paidPlanWebPage.empty()) return std::string(profile->paidPlanWebPage);
    return std::string(profile->webPage);
}

}  // namespace tv
