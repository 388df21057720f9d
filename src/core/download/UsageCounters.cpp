#include "download/UsageCounters.h"

#include <ctime>

#include <fmt/format.h>

#include "base/Clock.h"
#include "model/SettingsFile.h"
#include "base/TextLines.h"
#include "base/Guarded.h"

namespace tv {

void CountRequest(const DownloadRequest& request, Settings& counters) {
    if (request.bTiingo)
        ++counters.iTiingoCount;
    else if (request.bAV)
        ++counters.iAvCount;
    else if (request.bEodHd)
        ++counters.iEodHdCount;
}

void StoreRemainingHeader(const DownloadRequest& request, std::string_view headerLine, Settings& counters) {
    if (headerLine.empty()) return;
    if (request.bMktData)
        counters.sMktDataRateLimitRemaining = std::string(headerLine);
    else if (request.bMktStack)
        counters.sMktStackRemaining = std::string(headerLine);
}

std::string ShowUsage(const DownloadRequest& request, Settings& counters, const LanguageTable& texts) {
    if (request.bMktData) {
        std::string& value = counters.sMktDataRateLimitRemaining;
        if (const auto colon = value.find(':'); colon != std::string::npos) value = value.substr(colon + 1);
        return texts.Line(TextId::CreditsRemaining) + value + ")";
    }
    if (request.bMktStack) {
        std::string& value = counters.sMktStackRemaining;
        if (const auto colon = value.find(':'); colon != std::string::npos)
            value = std::string(TrimBlanks(std::string_view(value).substr(colon + 1)));
        return texts.Line(TextId::CreditsRemaining) + value + ")";
    }
    if (request.bEodHd) return texts.Line(TextId::UsedCount) + NumberText(counters.iEodHdCount) + texts.Line(TextId::ThisSessionEnd);
    if (request.bTiingo) return texts.Line(TextId::UsedCount) + NumberText(counters.iTiingoCount) + texts.Line(TextId::ThisSessionEnd);
    if (request.bAV) return texts.Line(TextId::UsedCount) + std::to_string(counters.iAvCount) + texts.Line(TextId::ThisSessionEnd);
    return {};
}

std::string ShowRemainingAtStart(const DownloadRequest& request, const Settings& counters, const LanguageTable& texts) {
    if (request.bMktStack) return texts.Line(TextId::CreditsRemaining) + counters.sMktStackRemaining + ")";
    if (request.bMktData) return texts.Line(TextId::CreditsRemaining) + counters.sMktDataRateLimitRemaining + ")";
    return {};
}

}  // namespace tv
