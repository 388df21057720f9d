#pragma once
// Fetching only new days: a historical run that asks, per fund, only for the
// days after the end of the fund's existing output file (less a few trading
// days of overlap, so that late corrections arrive), and merges the answer
// into that file. It works with one file per stock only, where each fund has
// one file whose name the run can find again.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "convert/OutputLayout.h"
#include "download/RunPlan.h"
#include "model/DownloadRequest.h"
#include "model/RunRequest.h"
#include "model/Settings.h"

namespace tv {

// A fund's existing output file, as the current layout reads it.
struct ExistingFile {
    enum class State { None, Read, Unreadable };
    State state = State::None;
    std::string path;
    std::string why;                                    // Unreadable: what the current layout could not read
    std::string lastDate;                               // Read: the last quote date, "YYYY-MM-DD"
    std::map<std::string, double, std::less<>> closes;  // Read: the close of every date
};

// Reads the file at path with the layout the run writes in (date format,
// sort order, header, delimiter, decimal sign). None when there is no file.
ExistingFile ReadExistingFile(const std::string& path, const QuoteFileLayout& layout, std::string_view language);

// The first day to ask for: overlapDays trading days (Monday to Friday)
// before lastDate, kept within the run's range.
CivilDate UpdateStart(std::string_view lastIsoDate, long overlapDays, const DateRange& range);

// The URL with its first date moved from one day to another ("YYYY-MM-DD"
// as the request templates hold it); unchanged when it holds no such date.
std::string WithFirstDate(std::string url, const CivilDate& from, const CivilDate& to);

// One fund's part in a run that fetches only new days.
struct FundUpdate {
    ExistingFile file;
    std::string fullUrl;  // the request for the whole range, when the history must be fetched again
    DateRange fullRange{};
};

struct UpdatePlan {
    bool active = false;               // only new days are fetched: each fund's answer is merged into its file
    std::string note;                  // why fetching only new days has no effect in this run, or empty
    std::vector<FundUpdate> funds;     // index for index with the plan's funds (when active)
    std::vector<std::string> reasons;  // per fund: why it gets the whole range, or empty
};

// Moves the first day of every fund with a readable file to the end of that
// file (less the overlap) and rewrites its URL. listName is the selected
// list (for a folder per list), today the date the file names use.
UpdatePlan PlanOnlyNewDays(RunPlan& plan, const RunRequest& request, const Settings& settings,
                           const DownloadRequest& downloadRequest, const std::string& listName,
                           const std::string& today);

// The settings the conversion writes with when only new days are fetched:
// every fund's file keeps its name and the new lines are merged into it
// (a new line replaces the old line of its date).
Settings MergingSettings(Settings settings);

// The standard quote lines ("YYYY-MM-DD,open,high,low,close,close,volume")
// of one fund's answer, as the conversion will see them.
std::vector<std::string> StandardLinesOf(std::string_view fundText, std::string_view answer, const Settings& settings,
                                         const DownloadRequest& request);

// Why a fund's whole history must be fetched again, or empty: a split or a
// dividend in the answer, or a close in the overlap that differs from the
// file's close of that date by more than half a percent.
std::string WhyFetchAgain(const std::vector<std::string>& answerLines, std::string_view answer, DownloadSource source,
                          const ExistingFile& file, std::string_view language);

// The dates the file holds within [first, last] that the answer lacks.
std::vector<std::string> DatesMissingFromAnswer(const std::vector<std::string>& answerLines, const ExistingFile& file,
                                                const DateRange& range);

}  // namespace tv
