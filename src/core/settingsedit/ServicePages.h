#pragma once
// The web sites of the data services, where the user opens an account and
// finds the API key.

#include <string>

#include "model/DownloadSource.h"

namespace tv {

// The service's home page; with a paid plan its page for paid plans where it
// has one. Empty for a source not offered.
std::string ServiceWebPage(DownloadSource source, bool paidPlan);

}  // namespace tv
