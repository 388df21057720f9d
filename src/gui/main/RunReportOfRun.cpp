/*
 * Builds the report shown after a run. When the run's own report lists funds, that report is
 * returned unchanged. Otherwise its missing fields are filled from the run, and its funds are
 * rebuilt from the output files written since the run started. RequestedFunds gives the fund lines
 * the run asked for and RunOutputFolders the folders to scan. FundReportsFromFiles then matches
 * the two, and is passed Stopped when the run stopped, else NoData.
 */
#include "gui/main/RunReportOfRun.h"

#include "download/ServiceProfiles.h"
#include "report/ReportFromFiles.h"

namespace tv::gui {
namespace {

// The fund lines the run asked for: the whole list or the one fund.
std::vector<std::string> RequestedFunds(const DownloadRequest& request) {
    std::vector<std::string> lines;
    // List mode splits listText on '\n', drops a trailing '\r' so CR LF line ends give the same
    // lines, and skips empty lines: "A\r\n\nB" gives {"A", "B"}.
    if (request.bList) {
        std::string_view rest = request.listText;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            std::string line(rest.substr(0, end));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(std::move(line));
            // The last line has no newline after it; without this break, remove_prefix(npos + 1)
            // would remove nothing and the loop would never end.
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    } else if (request.fundSelectorIndex >= 0 &&
               static_cast<std::size_t>(request.fundSelectorIndex) < request.fundSelectorItems.size()) {
        lines.push_back(request.fundSelectorItems[static_cast<std::size_t>(request.fundSelectorIndex)]);
    }
    return lines;
}

}  // namespace

std::vector<std::string> RunOutputFolders(const Settings& settings, const std::string& listName) {
    std::vector<std::string> folders{settings.storageFolder};
    // The sub-folder is built by plain concatenation, so storageFolder must already end in a
    // separator; without a list name only the storage folder is scanned.
    if (settings.bSavePerDir && !listName.empty()) folders.push_back(settings.storageFolder + listName + "/");
    return folders;
}

RunReport RunReportOf(const RunSnapshot& run, const RunResult& result, std::filesystem::file_time_type startedAt,
                      const std::string& startedText) {
    // The run keeps its own account of every fund.
    if (!result.report.funds.empty()) return result.report;
    // A run that kept none (it ended before its first fund): what the files say.
    RunReport report = result.report;
    if (report.source.empty())
        if (const ServiceProfile* source = ProfileOf(run.request.source); source != nullptr)
            report.source = std::string(source->displayName);
    if (report.started.empty()) report.started = startedText;
    // Once either the kept report or the result says the run stopped, the report says so too.
    report.stopped = report.stopped || result.endedEarly || result.stopped;
    if (report.usage.empty()) report.usage = result.usage;
    // Only files newer than startedAt are read back, so output left by earlier runs is not counted
    // as this run's.
    const auto found = FundsInOutputFiles(RunOutputFolders(run.settings, run.listName), run.settings, startedAt);
    report.funds = FundReportsFromFiles(RequestedFunds(run.request), found,
                                        report.stopped ? FundResult::Stopped : FundResult::NoData);
    return report;
}

}  // namespace tv::gui
