#pragma once
// The one place where the API key joins a request: a fetcher that fills the
// key into the URL just before it is sent. Everything before it (request,
// plan, jobs) and everything after it (logs, reports, messages) sees the URL
// with the key marker only.

#include <string>

#include "download/Fetcher.h"

namespace tv {

// Fetchers made by makeFetcher, each sending its URLs with the key marker
// replaced by key.
FetcherFactory WithApiKeyAtSend(FetcherFactory makeFetcher, std::string key);

}  // namespace tv
