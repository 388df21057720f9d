/*
 * Carries out HTTP GETs through libcurl. HttpShare owns a share handle that lets several easy
 * handles pool DNS answers, TLS sessions and connections, guarded by one mutex per kind of data.
 * Each HttpClient owns one easy handle and configures it again for every request. Get runs the
 * redirect loop: it calls GetOnce once per hop and compares each target's origin with the first
 * URL's. GetOnce sets every option through SetupCheck, runs the transfer with the body, header and
 * progress callbacks writing into a Transfer on its stack, and turns curl's result into
 * HttpResponse flags and a masked message.
 */
#include "download/HttpClient.h"

#include <curl/curl.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "base/MaskSecrets.h"
#include "model/Settings.h"

namespace tv {
namespace {

// Global set-up runs once per process, before any handle is made. If the lambda throws,
// std::call_once leaves the flag unset, so the next client or share tries again.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot start");
    });
}

// Handles are kept as void* so that curl.h stays out of the header; this turns one back.
CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }

// What one transfer collects while it runs.
struct Transfer {
    // Points at GetOnce's local response, whose body, headers and reason the callbacks fill.
    HttpResponse* response = nullptr;
    std::size_t maxBodyBytes = 0;
    // May be null, and then the progress callback never aborts.
    const std::atomic<bool>* stop = nullptr;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string& body = transfer.response->body;
    // Written as a subtraction so it cannot overflow. body.size() never passes maxBodyBytes,
    // because a chunk is appended only when it fits. With a cap of 100, 90 bytes held and a chunk
    // of 20, 20 > 10 refuses the chunk.
    if (bytes > transfer.maxBodyBytes - body.size()) {
        // GetOnce sees this flag after curl fails and empties the body.
        transfer.response->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    body.append(data, bytes);
    return bytes;
}

std::string TrimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return std::string(line);
}

// The URL as a message names it: a URL of megabytes is cut.
std::string UrlForMessage(const std::string& url) {
    constexpr std::size_t kLongest = 300;
    return url.size() <= kLongest ? url : url.substr(0, kLongest) + "...";
}

// Called once per header line. A status line starts a new answer (after a
// redirect or a "100 Continue"), so only the final answer's headers stay.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& response = *static_cast<Transfer*>(user)->response;
    const std::size_t bytes = size * count;
    const std::string line = TrimLineEnd(std::string_view(data, bytes));
    // rfind at position 0 tests only the prefix. The status line itself is never stored in
    // headers.
    if (line.rfind("HTTP/", 0) == 0) {
        response.headers.clear();
        response.reason.clear();
        // "HTTP/1.1 200 OK", "HTTP/2 200": version, code, optional reason.
        const auto firstBlank = line.find(' ');
        // "HTTP/2 200" has no second blank, so reason stays empty. "HTTP/1.1 404 Not Found" gives
        // "Not Found".
        if (firstBlank != std::string::npos) {
            const auto secondBlank = line.find(' ', firstBlank + 1);
            if (secondBlank != std::string::npos) response.reason = line.substr(secondBlank + 1);
        }
    } else if (!line.empty()) {
        response.headers.append(line).append("\r\n");
    }
    // Returning the full count tells curl that the line was taken; any other count fails the
    // transfer.
    return bytes;
}

// Scheme, host name and port of a URL: what a redirect must keep to be followed.
struct Origin {
    std::string scheme, host, port;
    // All three parts must match for a redirect to be followed.
    bool operator==(const Origin&) const = default;
    std::string Text() const { return fmt::format("{}://{}:{}", scheme, host, port); }
};

// Only A to Z are changed; all other bytes stay as they are.
std::string LowerAsciiText(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<Origin> OriginOf(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    const auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
        char* text = nullptr;
        // Each part curl hands out is its own allocation, so it is copied and then released with
        // curl_free.
        if (curl_url_get(parsed.get(), which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
        std::string value(text);
        curl_free(text);
        return value;
    };
    const auto scheme = part(CURLUPART_SCHEME, 0);
    const auto host = part(CURLUPART_HOST, 0);
    // CURLU_DEFAULT_PORT fills in the scheme's default when the URL names no port. An https URL
    // with port 443 written out and one without a port therefore give the same origin.
    const auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    // A URL curl cannot parse, or one lacking any of the three parts, yields nullopt, which Get
    // treats as another host.
    if (!scheme || !host || !port) return std::nullopt;
    // Scheme and host are lowered so that a difference in case alone does not refuse a redirect.
    return Origin{LowerAsciiText(*scheme), LowerAsciiText(*host), *port};
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<Transfer*>(user);
    // Curl then ends the transfer with CURLE_ABORTED_BY_CALLBACK, which GetOnce reports as
    // aborted.
    return transfer.stop != nullptr && transfer.stop->load() ? 1 : 0;  // non-zero aborts
}

// The first option that curl refused while a transfer was set up.
struct SetupCheck {
    CURLcode code = CURLE_OK;
    const char* option = nullptr;

    void operator()(CURLcode result, const char* name) {
        // Only the first refusal is kept, so the message names the option that failed first.
        if (code == CURLE_OK && result != CURLE_OK) {
            code = result;
            option = name;
        }
    }
    bool ok() const { return code == CURLE_OK; }
};

// Sets one option and notes a refusal under the option's name.
#define TV_SETOPT(check, curl, option, value) (check)(curl_easy_setopt((curl), option, (value)), #option)

// Frees a header list when it goes out of scope.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const std::string& line) {
        // list is replaced only when the append succeeds, so after a failure the destructor still
        // frees every line added so far.
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) throw std::bad_alloc();
        list = grown;
    }
};

}  // namespace

struct HttpShare::Impl {
    CURLSH* share = nullptr;
    // One mutex per kind of shared data, indexed by curl_lock_data.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    // Shared and exclusive access take the same mutex, so readers also wait for each other.
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->locks.at(static_cast<std::size_t>(data)).lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Impl*>(user)->locks.at(static_cast<std::size_t>(data)).unlock();
    }
};

HttpShare::HttpShare() : impl_(std::make_unique<Impl>()) {
    InitialiseCurlOnce();
    impl_->share = curl_share_init();
    if (impl_->share == nullptr) throw std::runtime_error("libcurl cannot create a share");
    CURLSHcode refused = CURLSHE_OK;
    // Keeps the first refused setting; later calls still run but do not replace it.
    const auto set = [&refused](CURLSHcode result) {
        if (refused == CURLSHE_OK) refused = result;
    };
    set(curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &Impl::Lock));
    set(curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock));
    set(curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get()));
    set(curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS));
    set(curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION));
    set(curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT));
    // A throwing constructor runs no destructor, so the share is cleaned up here, and impl_ frees
    // the mutexes.
    if (refused != CURLSHE_OK) {
        curl_share_cleanup(impl_->share);
        throw std::runtime_error(fmt::format("libcurl cannot set up a share: {}", curl_share_strerror(refused)));
    }
}

HttpShare::~HttpShare() { curl_share_cleanup(impl_->share); }

void* HttpShare::handle() const { return impl_->share; }

HttpClient::HttpClient(HttpOptions options, HttpShare* share) : options_(std::move(options)) {
    InitialiseCurlOnce();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) throw std::runtime_error("libcurl cannot create a transfer handle");
    curl_ = curl;
    // Without a share, share_ stays null and CURLOPT_SHARE is never set, so the handle keeps
    // caches of its own.
    if (share != nullptr) share_ = share->handle();
}

HttpClient::~HttpClient() { curl_easy_cleanup(Easy(curl_)); }

void HttpClient::SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }

HttpResponse HttpClient::Get(const std::string& url, const HttpHeaders& headers) {
    // Every hop is compared with the first URL's origin, not with the previous hop's, so a chain
    // cannot drift off the host step by step. If the first URL has no origin, every redirect is
    // refused.
    const std::optional<Origin> home = OriginOf(url);
    std::string current = url;
    for (long followed = 0;; ++followed) {
        std::string next;
        HttpResponse response = GetOnce(current, headers, next);
        // A failed hop, or a redirect answer without a usable Location, ends the loop with that
        // response as it is.
        if (next.empty() || !response.completed()) return response;
        const std::optional<Origin> there = OriginOf(next);
        if (!home || !there || !(*there == *home)) {
            response.redirectRefused = true;
            response.errorText =
                MaskSecretsInUrl(fmt::format("Cannot fetch {}: redirected to another host, {}; not followed",
                                             UrlForMessage(url), there ? there->Text() : UrlForMessage(next)));
            return response;
        }
        // followed counts the redirects already taken. With maxRedirects 5, the redirects of
        // requests one to five are followed. A sixth redirect answer ends here: it keeps its 3xx
        // status but has errorText set, so completed() is false.
        if (followed >= options_.maxRedirects) {
            response.errorText = MaskSecretsInUrl(
                fmt::format("Cannot fetch {}: more than {} redirects", UrlForMessage(url), options_.maxRedirects));
            return response;
        }
        current = next;
    }
}

HttpResponse HttpClient::GetOnce(const std::string& url, const HttpHeaders& headers, std::string& redirectUrl) {
    // Cleared first, so every early return reports no redirect.
    redirectUrl.clear();
    HttpResponse response;
    if (stop_ != nullptr && stop_->load()) {
        response.aborted = true;
        response.errorText = fmt::format("Stopped before fetching {}", MaskSecretsInUrl(url));
        return response;
    }

    CURL* curl = Easy(curl_);
    // The callbacks write through this, so response, transfer and errorBuffer must outlive
    // curl_easy_perform; all three are locals of this call.
    Transfer transfer{&response, options_.maxBodyBytes, stop_};
    HeaderList requestHeaders;
    // Headers are added in the caller's order. A failed append throws bad_alloc before anything is
    // sent.
    for (const auto& [name, value] : headers) requestHeaders.Add(name + ": " + value);
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};

    // Options are set afresh for every transfer; the handle keeps its open
    // connections, DNS answers and TLS sessions across the reset. An option
    // curl refuses (an older libcurl, a URL beyond its length limit) ends the
    // transfer before it starts: a request without its time-outs, protocol
    // limits or certificate checks is never sent.
    curl_easy_reset(curl);
    SetupCheck check;
    // Set first, so this transfer uses the share's DNS, TLS and connection caches.
    if (share_ != nullptr) TV_SETOPT(check, curl, CURLOPT_SHARE, static_cast<CURLSH*>(share_));
    TV_SETOPT(check, curl, CURLOPT_URL, url.c_str());
    TV_SETOPT(check, curl, CURLOPT_HTTPGET, 1L);
    TV_SETOPT(check, curl, CURLOPT_PROTOCOLS_STR, "http,https");
    TV_SETOPT(check, curl, CURLOPT_FOLLOWLOCATION, 0L);  // Get follows, within the host only
    TV_SETOPT(check, curl, CURLOPT_SSL_VERIFYPEER, 1L);
    TV_SETOPT(check, curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caInfo.empty()) TV_SETOPT(check, curl, CURLOPT_CAINFO, options_.caInfo.c_str());
    if (!options_.proxyUser.empty()) {
        TV_SETOPT(check, curl, CURLOPT_PROXYUSERNAME, options_.proxyUser.c_str());
        TV_SETOPT(check, curl, CURLOPT_PROXYPASSWORD, options_.proxyPassword.c_str());
    }
    TV_SETOPT(check, curl, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
    TV_SETOPT(check, curl, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    TV_SETOPT(check, curl, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedLimitBytes);
    TV_SETOPT(check, curl, CURLOPT_LOW_SPEED_TIME, options_.lowSpeedTimeSeconds);
    TV_SETOPT(check, curl, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    // Lets curl refuse an answer whose announced size is already over the cap; OnBody catches
    // larger bodies while they arrive.
    TV_SETOPT(check, curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
    TV_SETOPT(check, curl, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for DNS time-outs
    TV_SETOPT(check, curl, CURLOPT_HTTPHEADER, requestHeaders.list);
    TV_SETOPT(check, curl, CURLOPT_WRITEFUNCTION, &OnBody);
    TV_SETOPT(check, curl, CURLOPT_WRITEDATA, &transfer);
    TV_SETOPT(check, curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    TV_SETOPT(check, curl, CURLOPT_HEADERDATA, &transfer);
    // Progress callbacks are off by default; turning them on lets OnProgress see the stop flag.
    TV_SETOPT(check, curl, CURLOPT_NOPROGRESS, 0L);
    TV_SETOPT(check, curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    TV_SETOPT(check, curl, CURLOPT_XFERINFODATA, &transfer);
    TV_SETOPT(check, curl, CURLOPT_ERRORBUFFER, errorBuffer.data());

    // When setup failed, nothing is sent and the refused option's code is used as the result.
    const CURLcode result = check.ok() ? curl_easy_perform(curl) : check.code;
    long status = 0;
    if (check.ok()) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    // Only a completed transfer with a 3xx status offers a redirect URL. Curl returns HTTP errors
    // such as 404 as CURLE_OK, so those come back as completed answers for the caller to judge.
    if (check.ok() && result == CURLE_OK && status >= 300 && status <= 399) {
        char* location = nullptr;  // owned by the handle: copied before the reset
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
            redirectUrl = location;
    }
    // The buffers above die with this call; the handle must not keep them.
    curl_easy_reset(curl);

    if (!check.ok()) {
        response.errorText =
            MaskSecretsInUrl(fmt::format("Cannot fetch {}: the transfer could not be set up ({}: {})",
                                         UrlForMessage(url), check.option, curl_easy_strerror(check.code)));
        return response;
    }
    if (result == CURLE_OK) return response;

    // tooLarge may already be set by OnBody, whose refusal ends the transfer with a write error,
    // not with CURLE_FILESIZE_EXCEEDED.
    response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
    response.aborted = result == CURLE_ABORTED_BY_CALLBACK;
    response.hostNotFound = result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY;
    if (result == CURLE_FILESIZE_EXCEEDED) response.tooLarge = true;
    if (response.tooLarge) response.body.clear();  // a cut answer is no answer
    // The size and stop cases get fixed wording. Otherwise the error buffer's text, which is more
    // specific, is preferred to the generic text for the code.
    std::string why;
    if (response.tooLarge)
        why = fmt::format("the answer is larger than {} bytes", options_.maxBodyBytes);
    else if (response.aborted)
        why = "stopped";
    else
        why = errorBuffer[0] != '\0' ? std::string(errorBuffer.data()) : curl_easy_strerror(result);
    // A proxy named with its account in https_proxy could bring the password along.
    response.errorText = MaskKnownSecrets(MaskSecretsInUrl(fmt::format("Cannot fetch {}: {}", UrlForMessage(url), why)),
                                          {options_.proxyPassword});
    return response;
}

void SetProxyAccount(HttpOptions& options, const Settings& settings) {
    // Copied as they stand. An empty user leaves the proxy account unset in GetOnce, whatever the
    // password.
    options.proxyUser = settings.strUsername;
    options.proxyPassword = settings.strPassword;
}

}  // namespace tv
