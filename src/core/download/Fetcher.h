#pragma once
// One HTTP GET as the download run sees it. The real one is the curl client;
// tests give their own.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace tv {

struct FetchResult {
    long status = 0;      // HTTP status; 0 when no answer came
    std::string headers;  // all response header lines, CR LF separated
    std::string body;
    std::string error;  // why no answer came (secrets masked); empty otherwise
    bool timedOut = false;
    bool aborted = false;           // stopped by the stop flag
    bool hostNotFound = false;      // the service's host name could not be looked up
    bool redirectRefused = false;   // the answer sent the request to another host; not followed
    bool clientNotStarted = false;  // no HTTP client could be made; error says why
    double retryAfterSeconds = -1;  // the Retry-After header, when sent
};

class Fetcher {
public:
    virtual ~Fetcher() = default;
    virtual FetchResult Get(const std::string& url) = 0;
};

// Makes one fetcher per worker; the fetcher aborts its transfer as soon as
// stop becomes true.
using FetcherFactory = std::function<std::unique_ptr<Fetcher>(const std::atomic<bool>& stop)>;

}  // namespace tv
