#pragma once
// Runs that go on another day: the funds a run could not ask for because the
// day's or month's allowance of the service was used up, kept in the file
// "resume.json" in the program's data folder (beside settings.ini). One entry
// per list and source holds the funds left and the choices needed to ask for
// them the same way: --resume and the main window's Continue button fetch
// just those. Every run takes out of its entry the funds it fetched and adds
// the ones it left; an entry with no funds left is removed.
//
// The file: {"version": 1, "entries": [{"list", "source" (command-line code),
// "quotes" ("latest"/"historical"), "first", "last" ("YYYY-MM-DD"),
// "onlyNewDays", "funds" (["code,name", ...]), "made" ("YYYY-MM-DD hh:mm:ss")}]}

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <string_view>

#include "base/Guarded.h"
#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "report/RunReport.h"

namespace tv {

inline constexpr int kResumeFileVersion = 1;

struct ResumeEntry {
    std::string list;    // the list name without " List.csv"
    std::string source;  // the source's command-line code
    bool latest = false;
    std::string first, last;  // the days asked for, "YYYY-MM-DD"
    bool onlyNewDays = false;
    std::vector<std::string> funds;  // "code,name" lines still to fetch, in list order
    std::string made;                // local time the entry was last changed
};

struct ResumeFileContents {
    std::vector<ResumeEntry> entries;
    // Why the file could not be read as a resume file (empty when it was, or
    // when there is none), in the person's language, with where it was kept.
    std::string problem;
};

// "resume.json" in the data folder (the folder of settings.ini).
std::string ResumeFilePath(const ProgramFolders& folders);

// The entries of the file as a text (the JSON above), and back. Nothing
// (why in problem, as "is not JSON" and the like, in English) when the text is not a
// resume file of this version.
std::string ResumeFileJson(const std::vector<ResumeEntry>& entries);
bool ResumeEntriesFromJson(std::string_view text, std::vector<ResumeEntry>& entries, std::string& problem);

// Reads the file. No file is no entries. A file that is no resume file is
// never lost: it is renamed aside ("resume.json.unreadable", or with a
// number), and problem says so.
ResumeFileContents ReadResumeFile(const std::string& path, const std::string& language);

// Writes the entries atomically; no entries remove the file.
bool WriteResumeFile(const std::string& path, const std::vector<ResumeEntry>& entries, ErrorSink& errors);

// The entry of a list and source as the file holds it now, for a window to
// offer; the file is not changed (a run tells when it cannot be read).
std::optional<ResumeEntry> PeekResumeEntry(const std::string& path, const std::string& list, const std::string& source);

// The entry of a list and source, or null.
const ResumeEntry* FindResumeEntry(const std::vector<ResumeEntry>& entries, const std::string& list,
                                   const std::string& source);

// The funds a run fetches again from a report: service error, not requested
// or stopped, as "code,name" lines in the report's order.
std::vector<std::string> FundsToRetry(const RunReport& report);

// A run of fundLines ended with report: the entry's funds without those the
// run answered (written, no data, refused), with the ones it left as not
// requested added; a fund that failed for a passing reason (a service error)
// keeps its place. False when the entry is to be removed (nothing left).
bool UpdateResumeEntry(ResumeEntry& entry, const std::vector<std::string>& fundLines, const RunReport& report);

// The command line with the choices of an entry (source, latest quotes or the
// saved days) in place of its own /src, /td, /yst, /date1 and /date2.
std::vector<std::string> ArgumentsWithSavedChoices(const std::vector<std::string>& args, const ResumeEntry& entry);

// The command line with another source in place of its own /src.
std::vector<std::string> ArgumentsWithSource(const std::vector<std::string>& args, const std::string& sourceCode);

// A filled-in request made to ask only for these "code,name" lines (none:
// unchanged): they become the whole list the run fetches.
void AskOnlyFor(DownloadRequest& request, const std::vector<std::string>& funds);

// The command-line code of the offered source a report names, or empty.
std::string SourceCodeOfReport(const RunReport& report);

}  // namespace tv
