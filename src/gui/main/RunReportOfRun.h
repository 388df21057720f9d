#pragma once
// The report of a run the window started: the one the run returns, or, when
// the run ended before it kept any fund, one read back from the files.

#include <filesystem>
#include <string>

#include "app/RunDownload.h"
#include "gui/main/DownloadWorker.h"
#include "report/RunReport.h"

namespace tv::gui {

// `startedAt`: files older than this were not written by the run.
RunReport RunReportOf(const RunSnapshot& run, const RunResult& result, std::filesystem::file_time_type startedAt,
                      const std::string& startedText);

// The folders a run with these settings writes into: the storage folder and,
// with one folder per list, the list's sub-folder.
std::vector<std::string> RunOutputFolders(const Settings& settings, const std::string& listName);

}  // namespace tv::gui
