#pragma once
// How much of each service's allowance has been used: by counting the
// program's own good requests, or by the remaining figure each answer
// carries in a header, as the service's profile says.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "model/CounterTime.h"
#include "model/DownloadRequest.h"
#include "model/Settings.h"
#include "i18n/Language.h"

namespace tv {

// Raises the counter of the selected source after a good answer.
void CountRequest(const DownloadRequest& request, Settings& counters);
// The same for a request the service counts as several (a shared request).
void CountRequests(const DownloadRequest& request, Settings& counters, long counted);

// Stores the remaining-requests header line of an answer, when it has one.
// headerLine is the whole line, for example "x-api-ratelimit-remaining: 95".
void StoreRemainingHeader(const DownloadRequest& request, std::string_view headerLine, Settings& counters);

// The usage label after a request; reduces a stored header line to its value.
// Empty when the label is not to change.
std::string ShowUsage(const DownloadRequest& request, Settings& counters, const LanguageTable& texts);

// The usage label right after the settings are read (services that report
// what is left in a header only; empty for the others).
std::string ShowRemainingAtStart(const DownloadRequest& request, const Settings& counters, const LanguageTable& texts);

}  // namespace tv
