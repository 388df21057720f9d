#pragma once
// Finds what a run wrote by reading its output files back: which fund went
// into which file and with which quotes. The window uses it to fill the run
// report and to find the file of a fund for its chart.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/Settings.h"
#include "report/RunReport.h"

namespace tv {

struct FundInFile {
    std::string code;
    std::string name;
    std::string file;
    std::vector<std::string> lines;  // standard quote lines as read back
};

// The funds in the output files of `folders` (files only, not sub-folders),
// read with the layout of `settings`. Files older than `since` are skipped
// when it is given. A file without code and name columns holds one fund: its
// code is taken to be the file name without extension.
std::vector<FundInFile> FundsInOutputFiles(const std::vector<std::string>& folders, const Settings& settings,
                                           std::optional<std::filesystem::file_time_type> since = std::nullopt);

// The entry of a fund: matched by code (also without its exchange extension,
// ".AS" and the like), else by name. Null when none matches.
const FundInFile* FindFund(const std::vector<FundInFile>& found, const std::string& code, const std::string& name);

// One report line per "code,name" line of `fundLines`: written with its facts
// when a file holds it, else `missing` (no data, or stopped).
std::vector<FundReport> FundReportsFromFiles(const std::vector<std::string>& fundLines,
                                             const std::vector<FundInFile>& found, FundResult missing);

}  // namespace tv
