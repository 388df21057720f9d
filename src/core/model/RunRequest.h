#pragma once
// The request of one run as the run sees it: the user's choices, fixed when
// the run starts. The window and the command line fill a DownloadRequest;
// the run takes this snapshot of it once and never changes it, so what a run
// asks for cannot shift while it runs.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/DayNumber.h"
#include "model/DownloadRequest.h"
#include "model/DownloadSource.h"

namespace tv {

enum class QuoteKind { Latest, Historical };

// The days asked for, first to last; for latest quotes both are the last
// trading day.
struct DateRange {
    CivilDate first;
    CivilDate last;
};

struct RunRequest {
    const DownloadSource source;
    const QuoteKind quotes;
    const DateRange dates;
    // The fund lines ("code,name") the run asks for, in list order: the
    // whole list, or the one fund chosen.
    const std::vector<std::string> fundLines;
    const bool wholeList;
    // The request template chosen for these choices: path and query with
    // the dates filled in and the API key still a marker (see UrlTemplates.h).
    const std::string urlTemplate;
    const bool unattended;
    // Historical quotes from the end of each fund's existing file on, merged
    // into that file ("Only new days", --update).
    const bool onlyNewDays = false;

    bool latest() const { return quotes == QuoteKind::Latest; }
};

// The snapshot of a filled-in request (PrepareRequestDates has run): the fund
// selector's lines for a whole list, or the selected line for one fund;
// no line at all when the list is empty or nothing is selected.
RunRequest RunRequestOf(const DownloadRequest& request);

}  // namespace tv
