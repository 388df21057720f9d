#pragma once
// One request URL per fund line: the chosen template with "SYMBOL" replaced
// by the fund's code, percent-encoded. The full URL of fund i is the
// source's base followed by URL list entry i.

#include <string>
#include <string_view>
#include <vector>

#include "model/DownloadRequest.h"
#include "base/Guarded.h"
#include "download/SourceHosts.h"

namespace tv {

// The request path of one fund line: empty for a line whose code (the text
// before its first comma) is empty, else the template with every "SYMBOL"
// replaced by the code with its blanks removed and percent-encoded.
std::string FundRequestPath(std::string_view urlTemplate, std::string_view fundLine);

// Copies the fund selector's lines into aFundLines; when listText or the
// selector is empty, aFundLines is one empty line.
bool FillArrayWithCodes(DownloadRequest& request, ErrorSink& errors);

// Fills aFundLines and builds one URL per fund line into urls: empty for an
// empty line or a line whose code (the text before its first comma) is
// empty, else the template with every "SYMBOL" replaced by the code with its
// blanks removed and percent-encoded.
bool MakeUrls(const std::string& urlTemplate, std::vector<std::string>& urls, DownloadRequest& request,
              ErrorSink& errors);

// MakeUrls with the run's template into the run's URL list. False when no
// offered source is selected (a known source that is not offered gets no URL list).
bool MakeUrlsForSource(DownloadRequest& request, ErrorSink& errors);

// For the selected source: its base, a copy of the URL list and the list's
// highest index. False, outputs untouched, when no offered
// source is selected.
bool GetSourceBase(const DownloadRequest& request, const ServiceBases& bases, long& lastIndex, std::string& base,
                   std::vector<std::string>& urls);

}  // namespace tv
