#include "download/UrlTemplates.h"

#include "base/UrlEncoding.h"
#include "download/ServiceProfiles.h"

namespace tv {
namespace {

void MarkKey(std::string& url, const ServiceProfile& profile) {
    ReplaceAllText(url, profile.keyPlaceholder, kApiKeyMarker);
}

void ChooseByRange(bool fullSeries, const Settings& settings, DownloadRequest& request) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr || profile->historicalTemplateByRange == nullptr) return;
    request.sUrlTemplate = profile->historicalTemplateByRange(fullSeries, settings.bAlphaVpaid);
    MarkKey(request.sUrlTemplate, *profile);
}

}  // namespace

std::string WithApiKey(std::string_view url, std::string_view key) {
    std::string keyed(url);
    ReplaceAllText(keyed, kApiKeyMarker, EncodeUrlValue(key));
    return keyed;
}

std::string_view AlphaVantageDailyTemplate(bool full, bool bAlphaVpaid) {
    if (full) return bAlphaVpaid ? kUrlAvAdjustedFull : kUrlAvDailyFull;
    return bAlphaVpaid ? kUrlAvAdjustedCompact : kUrlAvDailyCompact;
}

void ChooseUrlTemplates(const Settings& /*settings: the key is filled in at the transfer*/, DownloadRequest& request) {
    request.sUrlTemplate.clear();
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr) return;
    request.sUrlTemplate = request.bVandaag ? profile->latestTemplate : profile->historicalTemplate;
    MarkKey(request.sUrlTemplate, *profile);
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
