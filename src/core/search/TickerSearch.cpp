#include "search/TickerSearch.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "base/TextLines.h"
#include "download/HttpTransfer.h"
#include "base/UrlEncoding.h"
#include "download/ServiceProfiles.h"
#include "download/UsageCounters.h"
#include "i18n/OwnTexts.h"
#include "search/SearchAnswerReading.h"

namespace tv {
namespace {

using Json = nlohmann::json;

bool Has(std::string_view lowered, std::string_view part) { return lowered.find(part) != std::string_view::npos; }

std::string Member(const Json& object, const char* key) {
    const auto found = object.find(key);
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
    SearchAnswer answer = Answer(matches.empty() ? SearchOutcome::NothingFound : SearchOutcome::Found, status);
    answer.matches = std::move(matches);
    return answer;
}

// A refusal told in words: which kind it is follows from the status and the
// words the services use for a bad key or a used-up allowance.
SearchAnswer Refusal(long status, std::string_view words) {
    const std::string lowered = LowerAscii(words);
    const std::string detail = PlainExcerpt(words);
    if (status == 429 || status == 402 || Has(lowered, "rate limit") || Has(lowered, "request allocation") ||
        Has(lowered, "requests limit") || Has(lowered, "requests per"))
        return Answer(SearchOutcome::LimitReached, status, detail);
    if (status == 401 || Has(lowered, "unauthenticated") || Has(lowered, "invalid token") ||
        Has(lowered, "supply a token") || Has(lowered, "apikey is invalid") || Has(lowered, "api key is invalid"))
        return Answer(SearchOutcome::KeyRefused, status, detail);
    return Answer(SearchOutcome::ServiceRefused, status, detail);
}

// The words of a JSON notice object: Tiingo's "detail", Alpha Vantage's
// "Error Message", "Information" and "Note", or a generic "message"/"error".
std::string NoticeWords(const Json& object) {
    for (const char* key : {"detail", "Error Message", "Information", "Note", "message", "error"}) {
        const std::string words = Member(object, key);
        if (!words.empty()) return words;
    }
    return {};
}

SearchAnswer ReadCsvMatches(SearchService service, long status, std::string_view body) {
    const CsvTable table = ReadCsvTable(body);
    const char* codeTitle = service == SearchService::Tiingo ? "ticker" : "symbol";
    const char* exchangeTitle = service == SearchService::Tiingo ? "exchange" : "region";
    const char* typeTitle = service == SearchService::Tiingo ? "assettype" : "type";
    const auto hasTitle = [&](std::string_view title) {
        for (const auto& known : table.titles)
            if (known == title) return true;
        return false;
    };
    if (!hasTitle(codeTitle) || !hasTitle("name"))
        return Answer(SearchOutcome::NotUnderstood, status, PlainExcerpt(body));
    std::vector<SearchMatch> matches;
    for (const auto& row : table.rows) {
        const auto value = [&](const char* title) {
            const auto found = row.find(title);
            return found == row.end() ? std::string() : found->second;
        };
        SearchMatch match{value(codeTitle), value("name"), value(exchangeTitle), value(typeTitle)};
        if (!match.code.empty()) matches.push_back(std::move(match));
    }
    return WithMatches(std::move(matches), status);
}

// Alpha Vantage answers JSON when asked for it: {"bestMatches": [{"1. symbol": ...}]}.
SearchAnswer ReadBestMatches(const Json& list, long status) {
    std::vector<SearchMatch> matches;
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        SearchMatch match{Member(item, "1. symbol"), Member(item, "2. name"), Member(item, "4. region"),
                          Member(item, "3. type")};
        if (!match.code.empty()) matches.push_back(std::move(match));
    }
    return WithMatches(std::move(matches), status);
}

SearchAnswer ReadEodHdMatches(const Json& list, long status) {
    std::vector<SearchMatch> matches;
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        SearchMatch match;
        match.exchange = Member(item, "Exchange");
        match.code = Member(item, "Code");
        if (match.code.empty()) continue;
        // A download from EODHD asks for CODE.EXCHANGE.
        if (!match.exchange.empty()) match.code += "." + match.exchange;
        match.name = Member(item, "Name");
        match.type = Member(item, "Type");
        matches.push_back(std::move(match));
    }
    return WithMatches(std::move(matches), status);
}

SearchAnswer ReadJsonAnswer(SearchService service, long status, std::string_view body) {
    const Json parsed = Json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded()) return Answer(SearchOutcome::NotUnderstood, status, PlainExcerpt(body));
    if (parsed.is_array()) {
        if (parsed.empty()) return WithMatches({}, status);
        if (service == SearchService::EodHd) return ReadEodHdMatches(parsed, status);
        return Answer(SearchOutcome::NotUnderstood, status, PlainExcerpt(body));
    }
    if (parsed.is_object()) {
        if (const auto best = parsed.find("bestMatches"); best != parsed.end() && best->is_array())
            return ReadBestMatches(*best, status);
        const std::string words = NoticeWords(parsed);
        if (!words.empty()) return Refusal(status, words);
    }
    return Answer(SearchOutcome::NotUnderstood, status, PlainExcerpt(body));
}

std::string ReplacePlaceholders(std::string text, std::string_view first, std::string_view second = {}) {
    ReplaceAllText(text, "%1", first);
    ReplaceAllText(text, "%2", second);
    return text;
}

}  // namespace

DownloadSource SourceOfSearch(SearchService service) {
    switch (service) {
        case SearchService::AlphaVantage:
            return DownloadSource::AlphaVantage;
        case SearchService::EodHd:
            return DownloadSource::EodHd;
        case SearchService::Tiingo:
            break;
    }
    return DownloadSource::Tiingo;
}

std::string_view SearchServiceName(SearchService service) { return ProfileOf(SourceOfSearch(service))->displayName; }

SearchService SearchServiceFromIndex(int index) {
    if (index == 1) return SearchService::AlphaVantage;
    if (index == 2) return SearchService::EodHd;
    return SearchService::Tiingo;
}

std::string SearchMatch::Line() const {
    const std::string_view shownName = std::string_view(name).substr(0, name.find(','));
    return code + "," + std::string(shownName);
}

std::string MakeSearchUrl(SearchService service, std::string_view text, std::string_view apiKey, bool bondsOnly) {
    const std::string query = EncodeUrlComponent(text);
    const std::string key = EncodeUrlComponent(apiKey);
    switch (service) {
        case SearchService::AlphaVantage:
            return "/query?function=SYMBOL_SEARCH&keywords=" + query + "&apikey=" + key + "&datatype=csv";
        case SearchService::EodHd:
            return "/api/search/" + query + "?api_token=" + key + "&limit=100&bonds_only=" + (bondsOnly ? "1" : "0") +
                   "&fmt=json";
        case SearchService::Tiingo:
            break;
    }
    return "/tiingo/utilities/search?query=" + query + "&format=csv&token=" + key;
}

const std::string& SearchKey(SearchService service, const Settings& settings) {
    return ApiKeyOf(*ProfileOf(SourceOfSearch(service)), settings);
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
        if (success) return WithMatches({}, status);
        return Refusal(status, {});
    }
    if (start.front() == '{' || start.front() == '[') {
        SearchAnswer answer = ReadJsonAnswer(service, status, start);
        // A list of matches with an error status is still a refusal.
        if (!success && answer.Answered()) return Refusal(status, PlainExcerpt(start));
        if (!success && answer.outcome == SearchOutcome::NotUnderstood) return Refusal(status, start);
        return answer;
    }
    if (!success) return Refusal(status, start);
    if (service == SearchService::EodHd) return Answer(SearchOutcome::NotUnderstood, status, PlainExcerpt(start));
    return ReadCsvMatches(service, status, start);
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
    if (settings.lConnectTimeOut > 0) request.connectTimeoutSeconds = settings.lConnectTimeOut;
    if (settings.lLowSpeedTimeOut > 0) request.lowSpeedTimeoutSeconds = settings.lLowSpeedTimeOut;
    request.proxyUser = settings.strUsername;
    request.proxyPassword = settings.strPassword;
    return request;
}

SearchAnswer RunTickerSearch(const SearchRequest& request, ErrorSink& errors) {
    if (TrimBlanks(request.apiKey).empty()) return Answer(SearchOutcome::NoKey, 0);
    HttpOptions options;
    options.connectTimeoutMs = request.connectTimeoutSeconds * 1000;
    options.lowSpeedTimeSeconds = request.lowSpeedTimeoutSeconds;
    options.maxBodyBytes = std::size_t{16} << 20;  // a search answer is a few kilobytes
    options.proxyUser = request.proxyUser;
    options.proxyPassword = request.proxyPassword;
    HttpClient client(options);
    client.SetStopFlag(request.stop);
    const std::string url =
        request.base + MakeSearchUrl(request.service, request.text, request.apiKey, request.bondsOnly);
    // The transfer reads rate-limit headers only for Market Data and Market
    // Stack, so no source is selected and a scratch copy of the settings will do.
    DownloadRequest noSource;
    Settings scratch;
    std::string body;
    HttpResponse response;
    GetHist(client, url, request.userAgent, noSource, scratch, body, errors, &response);
    if (!response.completed()) {
        return Answer(response.timedOut ? SearchOutcome::TimedOut : SearchOutcome::TransferFailed, 0,
                      PlainExcerpt(response.errorText));
    }
    return ReadSearchAnswer(request.service, response.status, response.body);
}

}  // namespace tv
