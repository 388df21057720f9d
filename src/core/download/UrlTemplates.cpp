/*
 * Chooses and fills the request template on DownloadRequest from the source's offered profile.
 * ChooseUrlTemplates picks the latest or historical template, and the range functions replace it
 * for profiles with historicalTemplateByRange. FillDatesIntoUrls then substitutes the dates. Every
 * choice passes through MarkKey, so the key placeholder becomes kApiKeyMarker, and only WithApiKey
 * puts the encoded key in. A choice overwrites sUrlTemplate, so dates must be filled after the
 * last one.
 */
#include "download/UrlTemplates.h"

#include "base/UrlEncoding.h"
#include "download/ServiceProfiles.h"

namespace tv {
namespace {

void MarkKey(std::string& url, const ServiceProfile& profile) {
    // Each profile has its own key placeholder; mapping them all to one marker lets WithApiKey
    // work without knowing the service.
    ReplaceAllText(url, profile.keyPlaceholder, kApiKeyMarker);
}

// The profile of the selected source when its historical template depends
// on the range; nullptr otherwise.
const ServiceProfile* ProfileChoosingByRange(const DownloadRequest& request) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr || profile->historicalTemplateByRange == nullptr) return nullptr;
    return profile;
}

void ChooseByRange(const ServiceProfile& profile, bool fullSeries, const Settings& settings, DownloadRequest& request) {
    const bool paidPlan = HasPaidPlan(profile, settings);
    request.sUrlTemplate = profile.historicalTemplateByRange(fullSeries, paidPlan);
    MarkKey(request.sUrlTemplate, profile);
}

}  // namespace

std::string WithApiKey(std::string_view url, std::string_view key) {
    std::string keyed(url);
    ReplaceAllText(keyed, kApiKeyMarker, EncodeUrlValue(key));
    return keyed;
}

void ChooseUrlTemplates(const Settings& /*settings: the key is filled in at the transfer*/, DownloadRequest& request) {
    // Cleared first so that None, or a source without an offered profile, leaves no earlier
    // template behind.
    request.sUrlTemplate.clear();
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr) return;
    request.sUrlTemplate = request.latestQuotes ? profile->latestTemplate : profile->historicalTemplate;
    MarkKey(request.sUrlTemplate, *profile);
}

void ChooseTemplateByRange(long firstDate, long today, const Settings& settings, DownloadRequest& request) {
    const ServiceProfile* profile = ProfileChoosingByRange(request);
    if (profile == nullptr) return;
    // A profile without needsFullSeries always gets the short template, as fullSeries stays false.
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
