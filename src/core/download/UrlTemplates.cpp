#include "download/UrlTemplates.h"

#include "base/UrlEncoding.h"
#include "download/ServiceProfiles.h"

namespace tv {
namespace {

void FillKey(std::string& url, const ServiceProfile& profile, const Settings& settings) {
    ReplaceAllText(url, profile.keyPlaceholder, EncodeUrlValue(ApiKeyOf(profile, settings)));
}

// The profile of the selected source when its historical template depends
// on the range; nullptr otherwise.
const ServiceProfile* ProfileChoosingByRange(const DownloadRequest& request) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr || profile->historicalTemplateByRange == nullptr) return nullptr;
    return profile;
}

void ChooseByRange(const ServiceProfile& profile, bool fullSeries, const Settings& settings, DownloadRequest& request) {
    const bool paidPlan = profile.paidPlan != nullptr && settings.*profile.paidPlan;
    request.sUrlTemplate = profile.historicalTemplateByRange(fullSeries, paidPlan);
    FillKey(request.sUrlTemplate, profile, settings);
}

}  // namespace

void ChooseUrlTemplates(const Settings& settings, DownloadRequest& request) {
    request.sUrlTemplate.clear();
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr) return;
    request.sUrlTemplate = request.bVandaag ? profile->latestTemplate : profile->historicalTemplate;
    FillKey(request.sUrlTemplate, *profile, settings);
}

void ChooseTemplateByRange(long firstDate, long today, const Settings& settings, DownloadRequest& request) {
    const ServiceProfile* profile = ProfileChoosingByRange(request);
    if (profile == nullptr) return;
    const bool fullSeries = profile->needsFullSeries != nullptr && profile->needsFullSeries(firstDate, today);
    ChooseByRange(*profile, fullSeries, settings, request);
}

void ChooseShortRangeTemplate(const Settings& settings, DownloadRequest& request) {
    if (const ServiceProfile* profile = ProfileChoosingByRange(request))
        ChooseByRange(*profile, false, settings, request);
}

void FillDatesIntoUrls(std::string_view startDate, std::string_view endDate, DownloadRequest& request) {
    ReplaceAllText(request.sUrlTemplate, kStartDatePlaceholder, EncodeUrlComponent(startDate));
    ReplaceAllText(request.sUrlTemplate, kEndDatePlaceholder, EncodeUrlComponent(endDate));
}

}  // namespace tv
