#pragma once
// Whether an answer comes in the layout the request asked for: a CSV table
// that starts with the service's column titles, or JSON with the service's
// keys. Anything else (a maintenance page in HTML, a notice in JSON where
// CSV was asked for, an empty text) holds no quotes, whatever its status.

#include <string_view>

#include "download/ServiceProfiles.h"
#include "model/DownloadSource.h"

namespace tv {

// True when the answer's first line is the source's CSV title line
// (expectsCsv), or the answer is a JSON value holding the source's key (the
// marks of its service profile).
bool HasExpectedLayout(std::string_view answer, DownloadSource source, bool expectsCsv);
// The same for a layout that may be either (CsvOrJson).
bool HasExpectedLayout(std::string_view answer, DownloadSource source, AnswerFormat expected);

// True when the answer starts like a JSON object or array.
bool LooksLikeJson(std::string_view answer);

}  // namespace tv
