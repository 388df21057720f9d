/*
 * A fixed table of the six sources, lookups into it by enum value, command-line code or setting
 * name, and conversions between a request's six source flags and one DownloadSource. SetSource
 * assigns every flag so that at most one is true, SelectedSource reads them back in table order,
 * and SelectSourceBySettingName joins the setting-name lookup to SetSource.
 */
#include "download/SourceTable.h"

#include <string>

#include "base/TextLines.h"

namespace tv {

const std::array<SourceInfo, 6>& SourceTable() {
    // Built once on first use; the pointers the lookups return point into it and stay valid for
    // the rest of the program.
    static const std::array<SourceInfo, 6> kTable = {{
        {DownloadSource::AlphaVantage, "Alpha Vantage", "AlphaV", "av", "optAlphaV", true},
        {DownloadSource::Tiingo, "Tiingo", "Tiingo", "tiingo", "optTiingo", true},
        {DownloadSource::MarketData, "Market Data", "MarketData", "mktdata", "optMktData", true},
        {DownloadSource::MarketStack, "Market Stack", "MarketStack", "mktstack", "optMktStack", true},
        {DownloadSource::EodHd, "EODHD", "EodHd", "eodhd", "optEodHd", true},
        {DownloadSource::MarketWatch, "MarketWatch", "", "mktwatch", "optMktWatch", false},
    }};
    return kTable;
}

const SourceInfo* FindSource(DownloadSource source) {
    for (const auto& info : SourceTable())
        if (info.source == source) return &info;
    return nullptr;
}

const SourceInfo* FindSourceByCommandLineCode(std::string_view code) {
    // Trims and lower-cases the code, so " AV " finds the Alpha Vantage row. offered is not
    // checked here, so "mktwatch" finds MarketWatch.
    const std::string wanted = LowerAscii(TrimBlanks(code));
    for (const auto& info : SourceTable())
        if (info.commandLineCode == wanted) return &info;
    return nullptr;
}

const SourceInfo* FindSourceBySettingName(std::string_view name) {
    if (name.empty()) return nullptr;
    // Exact, case-sensitive match on offered rows only: "AlphaV" matches, "alphav" does not, and
    // MarketWatch never does.
    for (const auto& info : SourceTable())
        if (info.offered && info.settingName == name) return &info;
    return nullptr;
}

// If several flags are set, the earliest test wins: bTiingo and bEodHd both true give Tiingo.
DownloadSource SelectedSource(const DownloadRequest& request) {
    if (request.bAV) return DownloadSource::AlphaVantage;
    if (request.bTiingo) return DownloadSource::Tiingo;
    if (request.bMktData) return DownloadSource::MarketData;
    if (request.bMktStack) return DownloadSource::MarketStack;
    if (request.bEodHd) return DownloadSource::EodHd;
    if (request.bMktWatch) return DownloadSource::MarketWatch;
    return DownloadSource::None;
}

void SetSource(DownloadRequest& request, DownloadSource source) {
    request.bAV = source == DownloadSource::AlphaVantage;
    request.bTiingo = source == DownloadSource::Tiingo;
    request.bMktData = source == DownloadSource::MarketData;
    request.bMktStack = source == DownloadSource::MarketStack;
    request.bEodHd = source == DownloadSource::EodHd;
    request.bMktWatch = source == DownloadSource::MarketWatch;
}

bool SourceFlag(const DownloadRequest& request, DownloadSource source) {
    switch (source) {
        case DownloadSource::AlphaVantage: return request.bAV;
        case DownloadSource::Tiingo: return request.bTiingo;
        case DownloadSource::MarketData: return request.bMktData;
        case DownloadSource::MarketStack: return request.bMktStack;
        case DownloadSource::EodHd: return request.bEodHd;
        case DownloadSource::MarketWatch: return request.bMktWatch;
        case DownloadSource::None: break;
    }
    return false;
}

bool SelectSourceBySettingName(std::string_view name, DownloadRequest& request) {
    const SourceInfo* info = FindSourceBySettingName(name);
    // An unknown name returns before SetSource, so the request's flags stay as they were.
    if (info == nullptr) return false;
    SetSource(request, info->source);
    return true;
}

}  // namespace tv
