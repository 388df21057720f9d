#pragma once
// What a run of so many requests costs against each limit of a service's
// account, and what is left: the limits the settings hold (per minute, hour
// or day), the program's own counters of what was used, and the remaining
// figure a service reports in its answers. A plan, the command line's
// --plan and the main window's cost preview all read it from here.

#include <optional>
#include <string>
#include <vector>

#include "download/ServiceProfiles.h"
#include "model/Settings.h"

namespace tv {

struct AllowanceCheck {
    AllowanceWindow window = AllowanceWindow::Day;
    std::string setting;        // the limit's settings key; empty when the service reports what is left
    std::optional<long> limit;  // requests allowed per window; nothing when the service only reports what is left
    std::optional<long> used;   // requests counted in the current window; nothing when not counted
    std::optional<long> left;   // requests left in the current window; nothing when not known
    // The run spaces its requests by this limit: a run that does not fit
    // waits for the next window instead of being refused.
    bool paced = false;
    long requests = 0;  // requests the run makes

    bool Fits() const { return !left || requests <= *left; }
};

// Every limit of the service's account with what a run of requests costs
// against it, in the order minute, hour, day, month. Limits of 0 or below
// (none set) are left out.
std::vector<AllowanceCheck> AllowanceChecks(const ServiceProfile& profile, const Settings& settings, long requests);

// "minute", "hour", "day", "month".
std::string_view AllowanceWindowName(AllowanceWindow window);

}  // namespace tv
