/*
 * Builds the program's user agent and request headers, fetches one URL through HttpClient, and
 * decides whether the answer carries data. FetchAnswer ties these together: it strips blanks from
 * the URL and calls Get. A failed transfer becomes an AppError for the error sink. It then stores
 * the service's remaining-request header in the settings and judges the body with IsGoodResponse.
 */
#include "download/HttpTransfer.h"

#include <array>

#include <fmt/format.h>

#include "base/TextLines.h"
#include "base/MaskSecrets.h"
#include "download/ServiceProfiles.h"

namespace tv {
namespace {

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An empty "data" array closing an object: data":[]} with blanks allowed
// between the marks, as pretty-printed answers have them.
bool HasEmptyDataArrayAtObjectEnd(std::string_view answer) {
    // Matched ignoring case, together with the closing quote, anywhere in the text.
    static constexpr std::string_view kName = "data\"";
    std::size_t at = FindIgnoringCase(answer, kName);
    while (at != std::string_view::npos) {
        std::size_t i = at + kName.size();
        bool matched = true;
        // Blanks may come before each mark. "data" : [ ]\n} matches, while "data":[1]} fails at
        // the ']'.
        for (const char mark : {':', '[', ']', '}'}) {
            while (i < answer.size() && IsJsonBlank(answer[i])) ++i;
            if (i >= answer.size() || answer[i] != mark) {
                matched = false;
                break;
            }
            ++i;
        }
        if (matched) return true;
        // After a failed match the search resumes one character on, so a later "data" key is still
        // checked.
        at = FindIgnoringCase(answer, kName, at + 1);
    }
    return false;
}

}  // namespace

std::string MakeUserAgent(const ProgramVersion& version) {
    return fmt::format("{}{}.{} {}", version.executableName, version.major, version.minor, version.comment);
}

std::string RemoveBlanks(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    for (const char c : url) {
        // Only the space character is removed; tabs stay.
        if (c != ' ') out += c;
    }
    return out;
}

HttpHeaders MakeRequestHeaders(const std::string& sUserAgent) {
    return {{"User-Agent", sUserAgent}, {"Accept", "*/*"}, {"cache-control", "no-cache"}, {"Referer", "same-Origin"}};
}

bool IsGoodResponse(std::string_view answer, long status) {
    // Checked before the body, so a 4xx or 5xx page never reaches the word search.
    if (status < 200 || status > 299) return false;
    if (answer.empty()) return false;
    static constexpr std::array<std::string_view, 5> kErrorWords = {"no_data", "pagina niet gevonden - tallyvane",
                                                                    "bad parameters", "error", "unauthenticated"};
    // Words match as plain substrings anywhere in the text, ignoring case.
    for (const auto word : kErrorWords) {
        if (ContainsIgnoringCase(answer, word)) return false;
    }
    return !HasEmptyDataArrayAtObjectEnd(answer);
}

void ReadRateLimitHeaders(std::string_view headers, const DownloadRequest& request, Settings& settings) {
    const ServiceProfile* profile = OfferedProfileOf(request.source);
    if (profile == nullptr || profile->usage.remainingHeader.empty()) return;
    for (const auto& line : SplitLines(headers)) {
        // Only the line is lowered, so the profile's header name matches only if it is written in
        // lower case. It may match anywhere in the line. The first matching line is stored whole.
        if (LowerAscii(line).find(profile->usage.remainingHeader) != std::string::npos) {
            settings.Account(profile->source).remaining = line;
            return;
        }
    }
}

bool FetchAnswer(HttpClient& client, std::string_view url, const std::string& sUserAgent,
                 const DownloadRequest& request, Settings& settings, std::string& answer, ErrorSink& errors,
                 HttpResponse* responseOut) {
    Trap trap{"DownloadBas.GetHist"};
    return Guarded(errors, trap, false, [&] {
        trap.checkpoint = 5;
        const std::string cleanUrl = RemoveBlanks(url);
        trap.details = MaskSecretsInUrl(cleanUrl);
        trap.checkpoint = 10;
        HttpResponse response = client.Get(cleanUrl, MakeRequestHeaders(sUserAgent));
        // Copied before any check, so the caller sees failed and stopped responses too.
        if (responseOut != nullptr) *responseOut = response;
        // A stop returns false without a throw, so nothing is reported.
        if (response.aborted) return false;
        if (!response.completed()) {
            trap.checkpoint = 15;
            // A time-out takes precedence over a size refusal. Every other failure, a refused
            // redirect included, gets the general number.
            const int number = response.timedOut   ? kErrorTransferTimedOut
                               : response.tooLarge ? kErrorAnswerTooLarge
                                                   : kErrorTransferFailed;
            throw AppError(number, response.errorText);
        }
        trap.checkpoint = 20;
        ReadRateLimitHeaders(response.headers, request, settings);
        trap.checkpoint = 25;
        const bool good = IsGoodResponse(response.body, response.status);
        // The body is moved only on this path; a throw above leaves answer unchanged.
        answer = std::move(response.body);
        return good;
    });
}

}  // namespace tv
