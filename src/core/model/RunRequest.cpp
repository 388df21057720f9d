/*
 * Turns a filled-in DownloadRequest into the fixed RunRequest snapshot. RunRequestOf copies the
 * choices and converts the start and end day numbers to civil dates, and ChosenFundLines picks the
 * fund lines from the selector.
 */
#include "model/RunRequest.h"

namespace tv {
namespace {

std::vector<std::string> ChosenFundLines(const DownloadRequest& request) {
    // An empty list text means no list is loaded, whatever the selector still holds.
    if (request.listText.empty() || request.fundSelectorItems.empty()) return {};
    if (request.bList) return request.fundSelectorItems;
    const long index = request.fundSelectorIndex;
    // An index outside the selector, negative or past the end (index 3 of 3 items), gives no line
    // rather than a fault.
    if (index < 0 || static_cast<std::size_t>(index) >= request.fundSelectorItems.size()) return {};
    return {request.fundSelectorItems[static_cast<std::size_t>(index)]};
}

}  // namespace

RunRequest RunRequestOf(const DownloadRequest& request) {
    // Only new days applies to historical runs alone, so a latest-quotes request clears it even
    // when the box is ticked.
    return RunRequest{
        .source = request.source,
        .quotes = request.latestQuotes ? QuoteKind::Latest : QuoteKind::Historical,
        .dates = {CivilFromDayNumber(request.lStartDate), CivilFromDayNumber(request.lEndDate)},
        .fundLines = ChosenFundLines(request),
        .wholeList = request.bList,
        .urlTemplate = request.sUrlTemplate,
        .unattended = request.bCmdLine,
        .onlyNewDays = request.onlyNewDays && !request.latestQuotes,
    };
}

}  // namespace tv
