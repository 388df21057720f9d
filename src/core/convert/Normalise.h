#pragma once
// From the raw download file to the standard quote text: per fund a header
// line (name, code, column titles) followed by quote lines of seven fields:
// date YYYY-MM-DD, open, high, low, close, close again, volume. Every data
// service has its own converter; the rest of the conversion reads only the
// standard quote text.

#include <string>
#include <string_view>

#include "convert/ConversionNotes.h"
#include "model/DownloadRequest.h"
#include "model/Settings.h"
#include "base/Guarded.h"

namespace tv {

// Converts the whole raw text with the converters of the selected source;
// the result has CR LF line ends only. False only when the line ends of a
// text that passes unchanged could not be normalised; a converter that fails
// is reported and leaves the text as it was.
// Lines whose prices or volume are no usable number are left out, and a
// fund keeps one line per date; notes (when given) says what was dropped.
bool ConvertToStandardFormat(std::string& text, const Settings& settings, const DownloadRequest& request,
                             ErrorSink& errors, ConversionNotes* notes = nullptr);

// The grouping step for all output in one file: the fund's lines (CR LF
// separated) put in the order of ascendingDates, after the header line;
// the result ends with CR LF.
std::string FinishFundBlock(std::string lines, std::string_view headerLine, bool sourceAscending, bool ascendingDates);

}  // namespace tv
