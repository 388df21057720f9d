#pragma once
// Where each data service is reached: scheme, host and port, no path. The
// built-in defaults are the services' public HTTPS API addresses; an
// environment variable per service replaces one (tests, the demo and the
// benchmarks point them at the local imitation of the services this way).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Environment.h"
#include "model/DownloadSource.h"

namespace tv {

// The base of every offered source: the profile's default, or what its
// environment variable says.
class ServiceBases {
public:
    ServiceBases();

    // The base of a source; empty for None and sources not offered.
    std::string BaseFor(DownloadSource source) const;
    // Replaces the base of an offered source; others are ignored.
    void SetBase(DownloadSource source, std::string base);

private:
    std::vector<std::pair<DownloadSource, std::string>> bases_;
};

// "http://host[:port]" or "https://host[:port]" with the scheme in lower
// case and a single trailing "/" dropped; nothing for anything else (another
// scheme, a path, a query, user information, blanks, a bad port).
std::optional<std::string> NormaliseServiceBase(std::string_view value);

// The defaults with every valid environment override applied. An override
// that is set but not valid is ignored, and a message saying so is added to
// notices.
ServiceBases ServiceBasesFromEnvironment(const EnvironmentLookup& environment, std::vector<std::string>& notices);

}  // namespace tv
