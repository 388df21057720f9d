/*
 * Runs a ticker search with whichever registered download service owns the chosen search button,
 * and classifies its answer. Services are found through the editorButton of their search parts.
 * Those parts supply the URL builder, the CSV column titles and an optional JSON reader.
 * MakeSearchRequest gathers the key, base address, timeouts and proxy from the settings.
 * RunTickerSearch fetches and passes status and body to ReadSearchAnswer, which tells web pages,
 * JSON, CSV and refusals apart. SearchFailureMessage turns each outcome into a translated message
 * with the service's name.
 */
#include "search/TickerSearch.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "base/TextLines.h"
#include "download/HttpTransfer.h"
#include "base/UrlEncoding.h"
#include "download/ServiceProfiles.h"
#include "download/UsageCounters.h"
#include "download/services/Registry.h"
#include "i18n/OwnTexts.h"
#include "search/SearchAnswerReading.h"

namespace tv {
namespace {

using Json = nlohmann::json;

// Expects text that is already lower case.
bool Has(std::string_view lowered, std::string_view part) { return lowered.find(part) != std::string_view::npos; }

std::string Member(const Json& object, const char* key) {
    const auto found = object.find(key);
    // A missing key or a non-string value gives an empty string.
    if (found == object.end() || !found->is_string()) return {};
    return found->get<std::string>();
}

SearchAnswer Answer(SearchOutcome outcome, long status, std::string detail = {}) {
    SearchAnswer answer;
    answer.outcome = outcome;
    answer.status = status;
    answer.detail = std::move(detail);
    return answer;
}

SearchAnswer WithMatches(std::vector<SearchMatch> matches, long status) {
    // An empty list gives NothingFound rather than Found.
    SearchAnswer answer = Answer(matches.empty() ? SearchOutcome::NothingFound : SearchOutcome::Found, status);
    answer.matches = std::move(matches);
    return answer;
}

// A refusal told in words: which kind it is follows from the status and the
// words the services use for a bad key or a used-up allowance.
SearchAnswer Refusal(long status, std::string_view words) {
    const std::string lowered = LowerAscii(words);
    const std::string detail = PlainExcerpt(words);
    // The allowance check comes first, so 429 with "invalid token" is LimitReached. Example: 403
    // with "API key is invalid" gives KeyRefused, and 500 with other words gives ServiceRefused.
    if (status == 429 || status == 402 || Has(lowered, "rate limit") || Has(lowered, "request allocation") ||
        Has(lowered, "requests limit") || Has(lowered, "requests per"))
        return Answer(SearchOutcome::LimitReached, status, detail);
    if (status == 401 || Has(lowered, "unauthenticated") || Has(lowered, "invalid token") ||
        Has(lowered, "supply a token") || Has(lowered, "apikey is invalid") || Has(lowered, "api key is invalid"))
        return Answer(SearchOutcome::KeyRefused, status, detail);
    return Answer(SearchOutcome::ServiceRefused, status, detail);
}

// The words of a JSON notice object, under the keys the services use for
// them ("detail", "Error Message", "Information", "Note") or a generic
// "message"/"error".
std::string NoticeWords(const Json& object) {
    // The first non-empty member in this order wins, so an object with both "Note" and "message"
    // gives the Note.
    for (const char* key : {"detail", "Error Message", "Information", "Note", "message", "error"}) {
        const std::string words = Member(object, key);
        if (!words.empty()) return words;
    }
    return {};
}

// The registered service behind a search button; the first button's for an
// index no service has.
const Service& SearchingService(SearchService service) {
    const Service* first = nullptr;
    for (const Service* registered : RegisteredServices()) {
        if (registered->search == nullptr) continue;
        // An exact button match is returned at once; otherwise the service registered with button
        // 0 is kept as the answer.
        if (registered->search->editorButton == static_cast<int>(service)) return *registered;
        if (registered->search->editorButton == 0) first = registered;
    }
    return *first;
}

const TickerSearchParts& SearchParts(SearchService service) { return *SearchingService(service).search; }

SearchAnswer ReadCsvMatches(const TickerSearchParts& parts, long status, std::string_view body) {
    const CsvTable table = ReadCsvTable(body);
    const std::string codeTitle(parts.csvCodeTitle);
    const std::string exchangeTitle(parts.csvExchangeTitle);
    const std::string typeTitle(parts.csvTypeTitle);
    const auto hasTitle = [&](std::string_view title) {
        for (const auto& known : table.titles)
            if (known == title) return true;
        return false;
    };
    // Without the code column and a "name" column, the text is not read as a match list.
    if (!hasTitle(codeTitle) || !hasTitle("name"))
        return Answer(SearchOutcome::NotUnderstood, status, PlainExcerpt(body));
    std::vector<SearchMatch> matches;
    for (const auto& row : table.rows) {
        const auto value = [&](const std::string& title) {
            const auto found = row.find(title);
            return found == row.end() ? std::string() : found->second;
        };
        SearchMatch match{value(codeTitle), value("name"), value(exchangeTitle), value(typeTitle)};
        // Rows with an empty code are skipped. Missing exchange or type columns give empty
        // strings.
        if (!match.code.empty()) matches.push_back(std::move(match));
    }
    return WithMatches(std::move(matches), status);
}

SearchAnswer ReadJsonAnswer(const TickerSearchParts& parts, long status, std::string_view body) {
    // Parsing without exceptions marks bad JSON as discarded instead of throwing.
    const Json parsed = Json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded()) return Answer(SearchOutcome::NotUnderstood, status, PlainExcerpt(body));
    // An empty array means no matches for every service, before the service's own reader is asked.
    if (parsed.is_array() && parsed.empty()) return WithMatches({}, status);
    std::vector<SearchMatch> matches;
    // The service's reader gets the first try; only an object it does not take is searched for
    // notice words.
    if (parts.readJsonMatches != nullptr && parts.readJsonMatches(parsed, matches))
        return WithMatches(std::move(matches), status);
    if (parsed.is_object()) {
        const std::string words = NoticeWords(parsed);
        if (!words.empty()) return Refusal(status, words);
    }
    return Answer(SearchOutcome::NotUnderstood, status, PlainExcerpt(body));
}

std::string ReplacePlaceholders(std::string text, std::string_view first, std::string_view second = {}) {
    ReplaceAllText(text, "%1", first);
    // Without a second text, %2 becomes empty.
    ReplaceAllText(text, "%2", second);
    return text;
}

}  // namespace

DownloadSource SourceOfSearch(SearchService service) { return SearchingService(service).profile.source; }

std::string_view SearchServiceName(SearchService service) { return SearchingService(service).profile.displayName; }

int SearchServiceCount() {
    int count = 0;
    for (const Service* registered : RegisteredServices())
        if (registered->search != nullptr) ++count;
    return count;
}

SearchService SearchServiceOf(DownloadSource source) {
    for (const Service* registered : RegisteredServices())
        if (registered->search != nullptr && registered->profile.source == source)
            return static_cast<SearchService>(registered->search->editorButton);
    // A source without search parts gives the default value.
    return SearchService{};
}

bool OffersBondsOnly(SearchService service) { return SearchParts(service).offersBondsOnly; }

SearchService SearchServiceFromIndex(int index) {
    for (const Service* registered : RegisteredServices())
        if (registered->search != nullptr && registered->search->editorButton == index)
            return static_cast<SearchService>(index);
    // An index no service has falls back to button 0.
    return static_cast<SearchService>(0);
}

std::string MakeSearchUrl(SearchService service, std::string_view text, std::string_view apiKey, bool bondsOnly) {
    const TickerSearchParts& parts = SearchParts(service);
    // The text and the key are both URL-encoded. Bonds-only applies only where the service offers
    // it.
    return parts.makeUrl(EncodeUrlComponent(text), EncodeUrlComponent(apiKey), bondsOnly && parts.offersBondsOnly);
}

const std::string& SearchKey(SearchService service, const Settings& settings) {
    return ApiKeyOf(SearchingService(service).profile, settings);
}

std::string SearchBase(SearchService service, const ServiceBases& bases) {
    return bases.BaseFor(SourceOfSearch(service));
}

SearchAnswer ReadSearchAnswer(SearchService service, long status, std::string_view body) {
    std::string_view start = body;
    while (!start.empty() && std::isspace(static_cast<unsigned char>(start.front()))) start.remove_prefix(1);
    if (!start.empty() && start.front() == '<') return Answer(SearchOutcome::WebPage, status);
    const bool success = status >= 200 && status <= 299;
    if (start.empty()) {
        // An empty body means no matches on success; otherwise the status alone decides the
        // refusal.
        if (success) return WithMatches({}, status);
        return Refusal(status, {});
    }
    if (start.front() == '{' || start.front() == '[') {
        SearchAnswer answer = ReadJsonAnswer(SearchParts(service), status, start);
        // A list of matches with an error status is still a refusal.
        if (!success && answer.Answered()) return Refusal(status, PlainExcerpt(start));
        // JSON that could not be read with an error status is judged by its raw words.
        if (!success && answer.outcome == SearchOutcome::NotUnderstood) return Refusal(status, start);
        return answer;
    }
    if (!success) return Refusal(status, start);
    const TickerSearchParts& parts = SearchParts(service);
    // Non-JSON text with a success status is read as CSV, and only by services that name a code
    // column.
    if (parts.csvCodeTitle.empty()) return Answer(SearchOutcome::NotUnderstood, status, PlainExcerpt(start));
    return ReadCsvMatches(parts, status, start);
}

std::string SearchFailureMessage(const SearchAnswer& answer, SearchService service, std::string_view language) {
    const std::string_view name = SearchServiceName(service);
    const auto text = [&](const char* id) { return OwnText(id, language); };
    switch (answer.outcome) {
        case SearchOutcome::Found:
        case SearchOutcome::NothingFound:
            return {};
        case SearchOutcome::NoKey:
            return ReplacePlaceholders(text("Search.NoKey"), name);
        case SearchOutcome::KeyRefused:
            return ReplacePlaceholders(text("Search.KeyRefused"), name);
        case SearchOutcome::LimitReached:
            return ReplacePlaceholders(text("Search.LimitReached"), name);
        case SearchOutcome::ServiceRefused: {
            // Without words from the service, the status is shown as "HTTP 404", for example.
            const std::string words = answer.detail.empty() ? "HTTP " + std::to_string(answer.status) : answer.detail;
            return ReplacePlaceholders(text("Search.ServiceRefused"), name, words);
        }
        case SearchOutcome::WebPage:
            return ReplacePlaceholders(text("Search.WebPage"), name, std::to_string(answer.status));
        case SearchOutcome::NotUnderstood:
            return ReplacePlaceholders(text("Search.NotUnderstood"), name);
        case SearchOutcome::TimedOut:
            return ReplacePlaceholders(text("Search.TimedOut"), name);
        case SearchOutcome::TransferFailed:
            return ReplacePlaceholders(text("Search.TransferFailed"), name, answer.detail);
    }
    return {};
}

void CountSearchRequest(SearchService service, Settings& counters) {
    DownloadRequest request;
    request.source = SourceOfSearch(service);
    // A search counts as one request against the search's source, the same way a download request
    // is counted.
    CountRequest(request, counters);
}

SearchRequest MakeSearchRequest(SearchService service, std::string_view text, bool bondsOnly, const Settings& settings,
                                const ServiceBases& bases, const std::string& userAgent) {
    SearchRequest request;
    request.service = service;
    request.text = std::string(text);
    request.bondsOnly = bondsOnly;
    request.apiKey = SearchKey(service, settings);
    request.base = SearchBase(service, bases);
    request.userAgent = userAgent;
    // Only positive settings replace the request's own timeouts.
    if (settings.lConnectTimeOut > 0) request.connectTimeoutSeconds = settings.lConnectTimeOut;
    if (settings.lLowSpeedTimeOut > 0) request.lowSpeedTimeoutSeconds = settings.lLowSpeedTimeOut;
    request.proxyUser = settings.strUsername;
    request.proxyPassword = settings.strPassword;
    return request;
}

SearchAnswer RunTickerSearch(const SearchRequest& request, ErrorSink& errors) {
    // Without a key, nothing goes over the network, and the status is 0.
    if (TrimBlanks(request.apiKey).empty()) return Answer(SearchOutcome::NoKey, 0);
    HttpOptions options;
    // The settings count seconds, while the connect timeout is given in milliseconds.
    options.connectTimeoutMs = request.connectTimeoutSeconds * 1000;
    options.lowSpeedTimeSeconds = request.lowSpeedTimeoutSeconds;
    options.maxBodyBytes = std::size_t{16} << 20;  // a search answer is a few kilobytes
    options.proxyUser = request.proxyUser;
    options.proxyPassword = request.proxyPassword;
    HttpClient client(options);
    client.SetStopFlag(request.stop);
    const std::string url =
        request.base + MakeSearchUrl(request.service, request.text, request.apiKey, request.bondsOnly);
    // The transfer reads rate-limit headers only for the selected download
    // source, so no source is selected and a scratch copy of the settings will do.
    DownloadRequest noSource;
    Settings scratch;
    std::string body;
    HttpResponse response;
    FetchAnswer(client, url, request.userAgent, noSource, scratch, body, errors, &response);
    // An unfinished transfer gives status 0, with TimedOut or TransferFailed depending on the
    // reason and the transfer's error text as detail.
    if (!response.completed()) {
        return Answer(response.timedOut ? SearchOutcome::TimedOut : SearchOutcome::TransferFailed, 0,
                      PlainExcerpt(response.errorText));
    }
    return ReadSearchAnswer(request.service, response.status, response.body);
}

}  // namespace tv
