#include "download/UrlTemplates.h"

#include "base/UrlEncoding.h"

namespace tv {
namespace {

void FillKey(std::string& url, std::string_view placeholder, const std::string& key) {
    ReplaceAllText(url, placeholder, EncodeUrlValue(key));
}

}  // namespace

std::string_view AlphaVantageDailyTemplate(bool full, bool bAlphaVpaid) {
    if (full) return bAlphaVpaid ? kUrlAvAdjustedFull : kUrlAvDailyFull;
    return bAlphaVpaid ? kUrlAvAdjustedCompact : kUrlAvDailyCompact;
}

void ChooseUrlTemplates(const Settings& settings, DownloadRequest& request) {
    if (request.bVandaag) {
        request.sUrlAV = kUrlAvLatest;
        request.sUrlTiingo = kUrlTiingoLatest;
        request.sUrlMktData = kUrlMktDataLatest;
        request.sUrlMktStack = kUrlMktStackLatest;
        request.sUrlEodHd = kUrlEodHdLatest;
    } else {
        request.sUrlTiingo = kUrlTiingoHist;
        request.sUrlMktData = kUrlMktDataHist;
        request.sUrlMktStack = kUrlMktStackHist;
        request.sUrlEodHd = kUrlEodHdHist;
    }
    FillKey(request.sUrlAV, kAvKeyPlaceholder, settings.sAvAPIkey);
    FillKey(request.sUrlMktData, kMktDataKeyPlaceholder, settings.sMktDataAPIkey);
    FillKey(request.sUrlMktStack, kMktStackKeyPlaceholder, settings.sMktStackAPIkey);
    FillKey(request.sUrlTiingo, kTiingoKeyPlaceholder, settings.sTiingoAPIkey);
    FillKey(request.sUrlEodHd, kEodHdKeyPlaceholder, settings.sEodHdAPIkey);
}

bool AlphaVantageNeedsFullSeries(long firstDate, long today) {
    // days * 5 / 7 >= 100, in whole numbers: 139 days give 99.3 (compact), 140 exactly 100 (full).
    const long days = today - firstDate;
    return days * 5 >= 700;
}

void ChooseAlphaVantageTemplate(long firstDate, long today, const Settings& settings, DownloadRequest& request) {
    request.sUrlAV = AlphaVantageDailyTemplate(AlphaVantageNeedsFullSeries(firstDate, today), settings.bAlphaVpaid);
    FillKey(request.sUrlAV, kAvKeyPlaceholder, settings.sAvAPIkey);
}

void ChooseAlphaVantageCompactTemplate(const Settings& settings, DownloadRequest& request) {
    request.sUrlAV = AlphaVantageDailyTemplate(false, settings.bAlphaVpaid);
    FillKey(request.sUrlAV, kAvKeyPlaceholder, settings.sAvAPIkey);
}

void FillDatesIntoUrls(std::string_view startDate, std::string_view endDate, DownloadRequest& request) {
    for (std::string* url : {&request.sUrlTiingo, &request.sUrlMktData, &request.sUrlMktStack, &request.sUrlEodHd}) {
        ReplaceAllText(*url, kStartDatePlaceholder, EncodeUrlComponent(startDate));
        ReplaceAllText(*url, kEndDatePlaceholder, EncodeUrlComponent(endDate));
    }
}

}  // namespace tv
