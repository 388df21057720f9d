#include "download/Allowance.h"

#include <algorithm>

#include "base/Numbers.h"
#include "base/TextLines.h"

namespace tv {
namespace {

// A remaining figure as the settings keep it: the value, or a whole header
// line ("x-quota-remaining: 95") until a run has reduced it.
std::optional<long> RemainingOf(std::string_view stored) {
    if (const auto colon = stored.find(':'); colon != std::string_view::npos) stored = stored.substr(colon + 1);
    const auto value = ParseWholeNumber(TrimBlanks(stored));
    if (!value) return std::nullopt;
    return std::max(0L, static_cast<long>(*value));
}

}  // namespace

std::vector<AllowanceCheck> AllowanceChecks(const ServiceProfile& profile, const Settings& settings, long requests) {
    std::vector<AllowanceCheck> checks;
    const ServiceAccount& account = settings.Account(profile.source);
    const std::optional<long> counted =
        profile.usage.ownCount ? std::optional<long>(std::max(0L, account.count)) : std::nullopt;
    const auto addLimit = [&](const RateLimitKey* limit, AllowanceWindow window, bool paced, std::optional<long> used) {
        if (limit == nullptr || account.Limit(limit->name) <= 0) return;
        AllowanceCheck check;
        check.window = window;
        check.setting = std::string(limit->name);
        check.limit = account.Limit(limit->name);
        check.used = used;
        check.left = std::max(0L, *check.limit - used.value_or(0));
        check.paced = paced;
        check.requests = requests;
        checks.push_back(std::move(check));
    };
    // A minute is too short for a counter: the run spaces its requests by it.
    addLimit(profile.perMinuteLimit, AllowanceWindow::Minute, true, std::nullopt);
    addLimit(profile.perHourLimit, AllowanceWindow::Hour, true, counted);
    addLimit(profile.perDayLimit, AllowanceWindow::Day, false, counted);
    if (!profile.usage.remainingHeader.empty()) {
        AllowanceCheck check;
        check.window = profile.remainingWindow;
        check.left = RemainingOf(account.remaining);
        check.requests = requests;
        checks.push_back(std::move(check));
    }
    std::stable_sort(checks.begin(), checks.end(),
                     [](const AllowanceCheck& a, const AllowanceCheck& b) { return a.window < b.window; });
    return checks;
}

std::string_view AllowanceWindowName(AllowanceWindow window) {
    switch (window) {
        case AllowanceWindow::Minute:
            return "minute";
        case AllowanceWindow::Hour:
            return "hour";
        case AllowanceWindow::Day:
            return "day";
        case AllowanceWindow::Month:
            return "month";
    }
    return "";
}

}  // namespace tv
