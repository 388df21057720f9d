// After a run: the funds it left as not requested go into the resume file,
// and the funds it handled come out of it.

#include <algorithm>

#include "app/ResumeFile.h"
#include "app/RunPhases.h"

namespace tv {
namespace {

std::string LocalTimeText(const Clock& now) {
    const LocalDateTime t = ToLocal(now());
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Turns the date into a day number first, and FormatIsoDate writes that day number as text.
std::string IsoText(const CivilDate& date) { return FormatIsoDate(DayNumberFromCivil(date)); }

}  // namespace

// Returns without touching the file when the source has no offered profile, when there is no
// resume path, or when the report's fund list is not the same length as the plan's. Both lists are
// indexed by the same i below, so they must match one to one.
void KeepFundsLeft(RunEnvironment& run, const PreparedRun& prepared, const RunResult& result) {
    if (prepared.profile == nullptr || result.report.funds.size() != prepared.plan.funds.size()) return;
    const std::string path = ResumeFilePath(run.folders);
    if (path.empty()) return;
    const RunRequest& request = prepared.request;
    std::vector<std::string> fundLines;
    bool anyLeft = false;
    // Each planned fund becomes a "code,name" line. anyLeft turns true as soon as one reported
    // fund is NotRequested.
    for (std::size_t i = 0; i < prepared.plan.funds.size(); ++i) {
        fundLines.push_back(prepared.plan.funds[i].code + "," + prepared.plan.funds[i].name);
        anyLeft = anyLeft || result.report.funds[i].result == FundResult::NotRequested;
    }
    ResumeFileContents contents = ReadResumeFile(path, run.settings.language);
    // A read problem is shown, and the run goes on with whatever entries were read.
    if (!contents.problem.empty()) run.ui.ShowMessage(contents.problem);
    const std::string source(prepared.profile->commandLineCode);
    // An entry is keyed by the list name and the source's command-line code. find_if takes the
    // first entry that matches.
    auto found = std::find_if(contents.entries.begin(), contents.entries.end(), [&](const ResumeEntry& entry) {
        return entry.list == run.listName && entry.source == source;
    });
    // Nothing kept and nothing left: the file is not touched.
    if (found == contents.entries.end() && !anyLeft) return;
    // A new entry goes at the end, and found is set to point at it.
    if (found == contents.entries.end()) {
        ResumeEntry entry;
        entry.list = run.listName;
        entry.source = source;
        contents.entries.push_back(std::move(entry));
        found = contents.entries.end() - 1;
    }
    // When UpdateResumeEntry returns false, the entry is erased and not kept.
    if (!UpdateResumeEntry(*found, fundLines, result.report)) {
        contents.entries.erase(found);
    } else {
        // The request's dates, latest flag and only-new-days choice are written only when funds
        // are left. Otherwise the entry keeps the values it already had.
        if (anyLeft) {
            found->latest = request.latest();
            found->first = IsoText(request.dates.first);
            found->last = IsoText(request.dates.last);
            found->onlyNewDays = request.onlyNewDays;
        }
        // Every entry that is kept gets a fresh time stamp, whether or not funds are left.
        found->made = LocalTimeText(run.now);
    }
    // A failed write is shown to the user, and the run is not stopped.
    if (!WriteResumeFile(path, contents.entries, run.errors))
        run.ui.ShowMessage(Own("Resume.NotWritten", run.settings.language, path));
}

}  // namespace tv
