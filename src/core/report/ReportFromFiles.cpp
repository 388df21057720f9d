/*
 * Works out which fund went into which file by reading every regular file of the given folders
 * back with the output layout, then matches the funds of a list against what was found.
 * FundsInOutputFiles produces the vector that FindFund and FundReportsFromFiles search. A pointer
 * from FindFund stays valid only while that vector is unchanged.
 */
#include "report/ReportFromFiles.h"

#include <algorithm>
#include <system_error>

#include "base/TextFile.h"
#include "base/Guarded.h"
#include "report/OutputReader.h"

namespace tv {
namespace fs = std::filesystem;

namespace {

// Drops everything from the first dot on: "AAPL.US" gives "AAPL" and "A.B.C" gives "A".
std::string WithoutExtension(const std::string& code) {
    const auto dot = code.find('.');
    return dot == std::string::npos ? code : code.substr(0, dot);
}

}  // namespace

std::vector<FundInFile> FundsInOutputFiles(const std::vector<std::string>& folders, const Settings& settings,
                                           std::optional<fs::file_time_type> since) {
    std::vector<FundInFile> found;
    NullErrorSink errors;
    const LayoutReading layout = ReadQuoteFileLayout(settings);  // read once for every file
    // Without a readable layout no file can be read back, so the result is empty.
    if (!layout.layout) return found;
    // One date cache serves every file of every folder.
    ReadBackDates dates(*layout.layout);
    for (const auto& folder : folders) {
        std::error_code error;
        // A missing folder or one that cannot be listed is skipped; the error stays in error and
        // is not reported.
        if (folder.empty() || !fs::is_directory(folder, error)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (!entry.is_regular_file(error)) continue;
            if (since && entry.last_write_time(error) < *since) continue;
            files.push_back(entry.path());
        }
        // Sorting the paths makes the order of the result, and so FindFund's first match,
        // independent of directory order.
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            std::string text;
            // Files that cannot be read are skipped; NullErrorSink receives their errors.
            if (!ReadFileFromDisk(path.string(), text, errors)) continue;
            const ReadBackResult read = ReadOutputFile(text, *layout.layout, dates);
            if (!read.layoutReadable) continue;
            for (const auto& fund : read.funds) {
                if (fund.lines.empty()) continue;
                FundInFile entry{fund.code, fund.name, path.string(), fund.lines};
                // Only a file read back as a single fund without code and name lends its stem as
                // the code. Keyless funds in a file with several funds keep both fields empty.
                if (entry.code.empty() && entry.name.empty() && read.funds.size() == 1)
                    entry.code = path.stem().string();
                found.push_back(std::move(entry));
            }
        }
    }
    return found;
}

// Three passes in order of preference: the exact code, then the code without its extension, then
// the name. Within a pass the first entry of found wins, and an empty code or name never matches.
const FundInFile* FindFund(const std::vector<FundInFile>& found, const std::string& code, const std::string& name) {
    for (const auto& fund : found)
        if (!code.empty() && fund.code == code) return &fund;
    for (const auto& fund : found)
        if (!code.empty() && !fund.code.empty() && fund.code == WithoutExtension(code)) return &fund;
    for (const auto& fund : found)
        if (!name.empty() && fund.name == name) return &fund;
    return nullptr;
}

std::vector<FundReport> FundReportsFromFiles(const std::vector<std::string>& fundLines,
                                             const std::vector<FundInFile>& found, FundResult missing) {
    std::vector<FundReport> reports;
    for (const auto& line : fundLines) {
        if (line.empty()) continue;
        FundReport fund;
        const auto comma = line.find(',');
        fund.code = line.substr(0, comma);
        // The name runs to the next comma or to the end of the line: "AAPL.US,Apple,x" gives code
        // "AAPL.US" and name "Apple". Without a second comma the length wraps to a huge count and
        // substr takes the rest.
        if (comma != std::string::npos) fund.name = line.substr(comma + 1, line.find(',', comma + 1) - comma - 1);
        if (const FundInFile* file = FindFund(found, fund.code, fund.name)) {
            fund.result = FundResult::Written;
            fund.file = file->file;
            AddQuoteFacts(fund, file->lines);
        } else {
            // A fund that no file holds gets the caller's outcome.
            fund.result = missing;
        }
        reports.push_back(std::move(fund));
    }
    return reports;
}

}  // namespace tv
