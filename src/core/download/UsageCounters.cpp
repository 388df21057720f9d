#include "download/UsageCounters.h"

#include <ctime>

#include <fmt/format.h>

#include "base/Clock.h"
#include "model/SettingsFile.h"
#include "base/TextLines.h"
#include "base/Guarded.h"
#include "download/ServiceProfiles.h"

namespace tv {

void CountRequest(const DownloadRequest& request, Settings& counters) { CountRequests(request, counters, 1); }

void CountRequests(const DownloadRequest& request, Settings& counters, long counted) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile != nullptr && profile->usage.counter != nullptr) counters.*profile->usage.counter += counted;
}

void StoreRemainingHeader(const DownloadRequest& request, std::string_view headerLine, Settings& counters) {
    if (headerLine.empty()) return;
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile != nullptr && profile->usage.remaining != nullptr)
        counters.*profile->usage.remaining = std::string(headerLine);
}

std::string ShowUsage(const DownloadRequest& request, Settings& counters, const LanguageTable& texts) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr) return {};
    const UsageRule& usage = profile->usage;
    if (usage.remaining != nullptr) {
        // A stored header line is reduced to its value once.
        std::string& value = counters.*usage.remaining;
        if (const auto colon = value.find(':'); colon != std::string::npos) {
            const std::string_view after = std::string_view(value).substr(colon + 1);
            value = std::string(usage.trimRemaining ? TrimBlanks(after) : after);
        }
        return texts.Line(TextId::CreditsRemaining) + value + ")";
    }
    if (usage.counter != nullptr) {
        const long count = counters.*usage.counter;
        return texts.Line(TextId::UsedCount) + (usage.countWithBlank ? NumberText(count) : std::to_string(count)) +
               texts.Line(TextId::ThisSessionEnd);
    }
    return {};
}

std::string ShowRemainingAtStart(const DownloadRequest& request, const Settings& counters, const LanguageTable& texts) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr || profile->usage.remaining == nullptr) return {};
    return texts.Line(TextId::CreditsRemaining) + counters.*profile->usage.remaining + ")";
}

}  // namespace tv
