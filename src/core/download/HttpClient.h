#pragma once
// One HTTP transfer at a time over a reused libcurl handle: keep-alive, TLS
// session reuse, compressed answers. Every transfer has a connect time-out
// and a low-speed time-out, a size cap on the answer enforced while it
// arrives, and stops early when the stop flag is set. One client per worker
// thread; a client is not shared between threads.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

struct HttpOptions {
    long connectTimeoutMs = 15000;                      // establishing the connection (and TLS)
    long lowSpeedLimitBytes = 1;                        // slower than this many bytes per second ...
    long lowSpeedTimeSeconds = 30;                      // ... for this long ends the transfer
    long totalTimeoutMs = 0;                            // whole transfer; 0: no limit beyond the two above
    std::size_t maxBodyBytes = std::size_t{256} << 20;  // larger answers are refused
    long maxRedirects = 5;
    std::string caInfo;  // certificate bundle; empty: the system's
    // The account at the proxy that https_proxy, http_proxy and no_proxy name
    // (libcurl reads those variables itself); empty: no proxy account.
    std::string proxyUser;
    std::string proxyPassword;
};

struct Settings;
// The options with the proxy account of the settings' Proxy Server frame.
void SetProxyAccount(HttpOptions& options, const Settings& settings);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    long status = 0;               // HTTP status code; 0 when no answer arrived
    std::string reason;            // reason phrase of the status line; HTTP/2 sends none
    std::string headers;           // the answer's header lines, CR LF after each
    std::string body;              // decoded (gzip, deflate) answer
    std::string errorText;         // why the transfer failed, secrets masked; empty when it completed
    bool timedOut = false;         // connect or low-speed time-out
    bool aborted = false;          // the stop flag ended it
    bool tooLarge = false;         // the answer passed the size cap
    bool hostNotFound = false;     // the host name (or the proxy's) could not be looked up
    bool redirectRefused = false;  // the answer sent the request on to another host: not followed

    bool completed() const { return errorText.empty(); }
};

// Shares DNS answers, TLS sessions and open connections between the clients
// of several workers. Must outlive every client that uses it.
class HttpShare {
public:
    HttpShare();
    ~HttpShare();
    HttpShare(const HttpShare&) = delete;
    HttpShare& operator=(const HttpShare&) = delete;

    void* handle() const;  // the CURLSH*

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {}, HttpShare* share = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // While *stop is true, a transfer in flight ends as soon as curl calls
    // back (several times a second) and new transfers end at once.
    void SetStopFlag(const std::atomic<bool>* stop);

    // A GET with the given request headers, sent in the given order. Only
    // http and https URLs are fetched; certificates are always checked.
    // Redirects are followed only within the URL's own host (the same
    // scheme, host name and port): the request carries the API key, which
    // is for the service's host alone. A redirect elsewhere ends the
    // transfer with redirectRefused and an errorText naming that host.
    HttpResponse Get(const std::string& url, const HttpHeaders& headers = {});

    const HttpOptions& options() const { return options_; }

private:
    // One request, without following a redirect; redirectUrl receives where
    // a redirect answer points (resolved to a whole URL), else empty.
    HttpResponse GetOnce(const std::string& url, const HttpHeaders& headers, std::string& redirectUrl);

    HttpOptions options_;
    void* curl_ = nullptr;   // the reused CURL* easy handle
    void* share_ = nullptr;  // the CURLSH* it shares caches through, if any
    const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace tv
