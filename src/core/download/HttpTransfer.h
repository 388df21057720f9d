#pragma once
// Fetching one URL for the download run and the ticker search, and judging
// whether the answer holds usable data.

#include <string>
#include <string_view>

#include "model/DownloadRequest.h"
#include "model/Settings.h"
#include "base/ErrorEntry.h"
#include "base/Guarded.h"
#include "download/HttpClient.h"

namespace tv {

// Error numbers of failed transfers, as they appear in the error log.
inline constexpr int kErrorTransferFailed = 1201;
inline constexpr int kErrorTransferTimedOut = 1202;
inline constexpr int kErrorAnswerTooLarge = 1203;

// The user agent: the program's name directly followed by major.minor, a
// blank and the version comment ("tallyvane4.2 " without a comment).
std::string MakeUserAgent(const ProgramVersion& version);

// The URL without any blank (a list name or code with a blank in it).
std::string RemoveBlanks(std::string_view url);

// The request headers in the order they are sent.
HttpHeaders MakeRequestHeaders(const std::string& sUserAgent);

// True when the answer holds usable data: a 2xx status (the reason phrase
// is not looked at: HTTP/2 sends none), a non-empty text without any of the
// services' error words, and no empty "data" array closing a JSON object.
bool IsGoodResponse(std::string_view answer, long status);

// Keeps the remaining-request header line of a service that reports what is
// left (the header its profile names, such as "x-quota-remaining"), whole,
// in the settings' usage counters. Other sources: nothing.
void ReadRateLimitHeaders(std::string_view headers, const DownloadRequest& request, Settings& settings);

// Fetches the URL (blanks removed) with the program's request headers and
// reads the rate-limit headers. True when the answer is good; the answer
// text is returned in answer either way. A transfer that fails (no answer,
// time-out, answer too large) is reported to errors as "DownloadBas.GetHist"
// with the URL's keys masked; answer is then left unchanged. A transfer
// ended by the stop flag is not reported. The caller appends good answers
// to the raw download file and counts the request.
bool FetchAnswer(HttpClient& client, std::string_view url, const std::string& sUserAgent,
                 const DownloadRequest& request, Settings& settings, std::string& answer, ErrorSink& errors,
                 HttpResponse* responseOut = nullptr);

}  // namespace tv
