/*
 * Keeps each service's usage in its ServiceAccount in Settings, as its profile's UsageRule says.
 * That is either an own count raised after good requests or the remaining-requests header line of
 * the last answer. ShowUsage turns either into a label and reduces a stored header line to its
 * value on the way; ShowRemainingAtStart shows the stored text as it is.
 */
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
    // Only offered profiles with ownCount are counted; a shared request counted as 3 adds 3.
    if (profile != nullptr && profile->usage.ownCount) counters.Account(profile->source).count += counted;
}

void StoreRemainingHeader(const DownloadRequest& request, std::string_view headerLine, Settings& counters) {
    // An empty line leaves the previously stored value in place.
    if (headerLine.empty()) return;
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile != nullptr && !profile->usage.remainingHeader.empty())
        counters.Account(profile->source).remaining = std::string(headerLine);
}

std::string ShowUsage(const DownloadRequest& request, Settings& counters, const LanguageTable& texts) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr) return {};
    const UsageRule& usage = profile->usage;
    ServiceAccount& account = counters.Account(profile->source);
    if (!usage.remainingHeader.empty()) {
        // A stored header line is reduced to its value once.
        std::string& value = account.remaining;
        // "x-api-ratelimit-remaining: 95" becomes " 95", or "95" with trimRemaining; text without
        // a colon is kept as it is.
        if (const auto colon = value.find(':'); colon != std::string::npos) {
            const std::string_view after = std::string_view(value).substr(colon + 1);
            value = std::string(usage.trimRemaining ? TrimBlanks(after) : after);
        }
        return texts.Line(TextId::CreditsRemaining) + value + ")";
    }
    if (usage.ownCount) {
        const long count = account.count;
        return texts.Line(TextId::UsedCount) + (usage.countWithBlank ? NumberText(count) : std::to_string(count)) +
               texts.Line(TextId::ThisSessionEnd);
    }
    // Neither rule applies: empty, so the label is left alone.
    return {};
}

std::string ShowRemainingAtStart(const DownloadRequest& request, const Settings& counters, const LanguageTable& texts) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr || profile->usage.remainingHeader.empty()) return {};
    return texts.Line(TextId::CreditsRemaining) + counters.Account(profile->source).remaining + ")";
}

}  // namespace tv
