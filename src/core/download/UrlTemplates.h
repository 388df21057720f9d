#pragma once
// How a run fills in its source's request URL template (path and query,
// appended to the service's base address; each service's templates stand in
// its profile row): first the template choice,
// then the dates (historical quotes), then, per fund, the code (see
// UrlList.h). The API key is not filled in here: the chosen template holds
// the key marker, and the transfer that sends a request puts the key in its
// place (ApiKeyFetcher.h), so no request, plan or logged URL holds the key.

#include <string>
#include <string_view>

#include "model/DownloadRequest.h"
#include "model/Settings.h"

namespace tv {

// Placeholders every template may hold; each service has its own key placeholder.
inline constexpr std::string_view kSymbolPlaceholder = "SYMBOL";
inline constexpr std::string_view kStartDatePlaceholder = "startDTM";
inline constexpr std::string_view kEndDatePlaceholder = "sEndDTM";
// Stands for the API key in a chosen template and in the URLs made from it.
// Fund codes and dates are percent-encoded, so they can never make it.
inline constexpr std::string_view kApiKeyMarker = "{apikey}";

// The URL with the key marker replaced by the key, percent-encoded.
std::string WithApiKey(std::string_view url, std::string_view key);

// Sets the selected source's template for latest or historical quotes with
// the key marker in place of its key placeholder. A historical template that
// depends on the range is left empty until ChooseTemplateByRange; no source
// selected leaves it empty.
void ChooseUrlTemplates(const Settings& settings, DownloadRequest& request);

// For a source whose historical template depends on the range: sets it by
// the range from firstDate to today (the profile says when the range needs
// the full series) and the account, with the key marker.
// Other sources keep their template.
void ChooseTemplateByRange(long firstDate, long today, const Settings& settings, DownloadRequest& request);

// For a source whose historical template depends on the range: the short
// one (adjusted for a premium account) with the key marker, as for the last
// trading day before today. Other sources keep their template.
void ChooseShortRangeTemplate(const Settings& settings, DownloadRequest& request);

// Replaces "startDTM" and "sEndDTM" in the template. The dates are
// "yyyy-mm-dd" text.
void FillDatesIntoUrls(std::string_view startDate, std::string_view endDate, DownloadRequest& request);

}  // namespace tv
