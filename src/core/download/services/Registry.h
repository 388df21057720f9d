#pragma once
// The one list of the data services the program offers. Everything that
// loops over services (normalising, the command line, the error context, the
// Accounts page, the ticker search) reads this list instead of naming one.

#include <span>

#include "download/services/Service.h"

namespace tv {

// The offered services, in the order the program tests the sources.
std::span<const Service* const> RegisteredServices();

// A source the program knows but does not offer.
inline constexpr DownloadSource kMarketWatchSource{"marketwatch"};

// Known sources that the program does not offer (their command-line code is
// answered with "not available"): a profile row with names only.
std::span<const ServiceProfile> KnownNotOfferedProfiles();

}  // namespace tv
