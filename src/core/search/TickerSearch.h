#pragma once
// The ticker search of the list editor: a free text sent to the search
// function of a service that offers one, with the user's own key, and the
// answer read into matches (code, name, exchange, type). Every answer that
// holds no matches is explained: a refused key, a used-up allowance, no
// match, a web page instead of data, a service that did not answer.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "model/Settings.h"
#include "base/Guarded.h"
#include "download/HttpClient.h"
#include "download/SourceHosts.h"
#include "download/services/TickerSearchParts.h"

namespace tv {

// A service that offers a search, by the list editor's search button: the
// index its search parts give (TickerSearchParts::editorButton, from 0).
// What each one asks and answers stands in its folder under
// download/services/; the registry says which services there are.
enum class SearchService : int {};

// How many services offer a search (the editor's search buttons).
int SearchServiceCount();

// The search of a download source; the first button's for a source that
// offers none.
SearchService SearchServiceOf(DownloadSource source);

// Whether the service's search can ask for bonds only.
bool OffersBondsOnly(SearchService service);

// The download source whose profile (name, key, base, counter) a search uses.
DownloadSource SourceOfSearch(SearchService service);

// The service's name as the windows show it.
std::string_view SearchServiceName(SearchService service);

// The option button index as a service; an index no service has is the
// first button's.
SearchService SearchServiceFromIndex(int index);

enum class SearchOutcome {
    Found,           // matches holds at least one match
    NothingFound,    // the service understood the question and knows no match
    NoKey,           // no API key for the service in the settings
    KeyRefused,      // the service does not accept the key
    LimitReached,    // the account's allowance is used up (for now)
    ServiceRefused,  // another refusal of the service; its own words are in detail
    WebPage,         // an HTML page instead of data (a proxy, a portal, a wrong host)
    NotUnderstood,   // an answer in an unexpected layout
    TimedOut,        // no answer in time
    TransferFailed,  // no answer at all (no connection, refused, reset)
};

struct SearchAnswer {
    SearchOutcome outcome = SearchOutcome::NotUnderstood;
    std::vector<SearchMatch> matches;
    long status = 0;     // HTTP status of the answer; 0 without one
    std::string detail;  // the service's own words or the transfer's error, plain text

    // True when the service answered the question (matches or no match):
    // such a request uses the account's allowance.
    bool Answered() const { return outcome == SearchOutcome::Found || outcome == SearchOutcome::NothingFound; }
};

// Path and query of the search request: the text and the key are
// percent-encoded, so a blank is sent as %20 and "&" or "#" cannot change
// the request. A service that offers it asks for bonds only when bondsOnly
// is set.
std::string MakeSearchUrl(SearchService service, std::string_view text, std::string_view apiKey, bool bondsOnly);

// The API key of the service from the settings.
const std::string& SearchKey(SearchService service, const Settings& settings);

// The base address (scheme, host and port) of the service.
std::string SearchBase(SearchService service, const ServiceBases& bases);

// Reads an answer of the service: CSV with a title line (columns are found by
// the titles its search parts name) or JSON (read by its search parts). Refusals are recognised by status and by the
// services' own notice layouts.
SearchAnswer ReadSearchAnswer(SearchService service, long status, std::string_view body);

// The message that explains an answer without matches, in the interface
// language; empty for Found and NothingFound (the results window shows
// "Nothing found" for the latter).
std::string SearchFailureMessage(const SearchAnswer& answer, SearchService service, std::string_view language);

// Raises the usage counter of the search's own service (not of the source
// selected for downloads).
void CountSearchRequest(SearchService service, Settings& counters);

// Everything a search needs, taken by value so a search can run on another
// thread while the window goes on.
struct SearchRequest {
    SearchService service{};  // the first search button's
    std::string text;
    bool bondsOnly = false;
    std::string apiKey;
    std::string base;  // scheme, host and port of the service
    std::string userAgent;
    long connectTimeoutSeconds = 15;
    long lowSpeedTimeoutSeconds = 30;
    std::string proxyUser, proxyPassword;     // the Proxy Server frame's account
    const std::atomic<bool>* stop = nullptr;  // ends the transfer early when set (the window closes)
};

// Builds a request from the settings and the service addresses.
SearchRequest MakeSearchRequest(SearchService service, std::string_view text, bool bondsOnly, const Settings& settings,
                                const ServiceBases& bases, const std::string& userAgent);

// Sends the search and reads its answer. A transfer that fails is reported
// to errors (keys masked) as well as returned. Safe to call on a worker
// thread: it touches nothing but its arguments.
SearchAnswer RunTickerSearch(const SearchRequest& request, ErrorSink& errors);

}  // namespace tv
