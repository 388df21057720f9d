#include "download/UrlTemplates.h"

#include "base/UrlEncoding.h"
#include "download/ServiceProfiles.h"

namespace tv {
namespace {

void FillKey(std::string& url, const ServiceProfile& profile, const Settings& settings) {
    ReplaceAllText(url, profile.keyPlaceholder, EncodeUrlValue(ApiKeyOf(profile, settings)));
}

void ChooseByRange(bool fullSeries, const Settings& settings, DownloadRequest& request) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr || profile->historicalTemplateByRange == nullptr) return;
    request.sUrlTemplate = profile->historicalTemplateByRange(fullSeries, settings.bAlphaVpaid);
    FillKey(request.sUrlTemplate, *profile, settings);
}

}  // namespace

std::string_view AlphaVantageDailyTemplate(bool full, bool bAlphaVpaid) {
    if (full) return bAlphaVpaid ? kUrlAvAdjustedFull : kUrlAvDailyFull;
    return bAlphaVpaid ? kUrlAvAdjustedCompact : kUrlAvDailyCompact;
}

void ChooseUrlTemplates(const Settings& settings, DownloadRequest& request) {
    request.sUrlTemplate.clear();
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr) return;
    request.sUrlTemplate = request.bVandaag ? profile->latestTemplate : profile->historicalTemplate;
    FillKey(request.sUrlTemplate, *profile, settings);
}

bool AlphaVantageNeedsFullSeries(long firstDate, long today) {
    // days * 5 / 7 >= 100, in whole numbers: 139 days give 99.3 (compact), 140 exactly 100 (full).
    const long days = today - firstDate;
    return days * 5 >= 700;
}

void ChooseTemplateByRange(long firstDate, long today, const Settings& settings, DownloadRequest& request) {
    ChooseByRange(AlphaVantageNeedsFullSeries(firstDate, today), settings, request);
}

void ChooseShortRangeTemplate(const Settings& settings, DownloadRequest& request) {
    ChooseByRange(false, settings, request);
}

void FillDatesIntoUrls(std::string_view startDate, std::string_view endDate, DownloadRequest& request) {
    ReplaceAllText(request.sUrlTemplate, kStartDatePlaceholder, EncodeUrlComponent(startDate));
    ReplaceAllText(request.sUrlTemplate, kEndDatePlaceholder, EncodeUrlComponent(endDate));
}

}  // namespace tv
