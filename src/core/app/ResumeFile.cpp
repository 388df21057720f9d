#include "app/ResumeFile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "base/TextFile.h"
#include "download/ServiceProfiles.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

std::string CodeOf(std::string_view line) { return std::string(line.substr(0, line.find(','))); }

bool TextField(const nlohmann::json& object, const char* name, std::string& into) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return false;
    into = found->get<std::string>();
    return true;
}

// A free name beside path for a file that is kept aside.
std::string AsideName(const std::string& path) {
    std::string aside = path + ".unreadable";
    std::error_code error;
    for (int n = 2; fs::exists(aside, error) && n < 1000; ++n) aside = path + ".unreadable-" + std::to_string(n);
    return aside;
}

// The pieces of the command line without those of the given keywords, each
// as an argument of its own, followed by the added ones.
std::vector<std::string> ReplacePieces(const std::vector<std::string>& args, const std::set<std::string>& dropped,
                                       const std::vector<std::string>& added) {
    std::vector<std::string> result;
    for (std::string piece : SplitCommandLine(JoinCommandLine(args))) {
        if (dropped.count(ParseCommandPiece(piece).keyword) != 0) continue;
        while (!piece.empty() && piece.back() == ' ') piece.pop_back();
        result.push_back("/" + piece);
    }
    result.insert(result.end(), added.begin(), added.end());
    return result;
}

}  // namespace

std::string ResumeFilePath(const ProgramFolders& folders) {
    if (folders.dataFolder.empty()) return {};
    return WithSeparator(folders.dataFolder) + "resume.json";
}

std::string ResumeFileJson(const std::vector<ResumeEntry>& entries) {
    nlohmann::ordered_json root;
    root["version"] = kResumeFileVersion;
    auto list = nlohmann::ordered_json::array();
    for (const auto& entry : entries) {
        list.push_back({{"list", entry.list},
                        {"source", entry.source},
                        {"quotes", entry.latest ? "latest" : "historical"},
                        {"first", entry.first},
                        {"last", entry.last},
                        {"onlyNewDays", entry.onlyNewDays},
                        {"funds", entry.funds},
                        {"made", entry.made}});
    }
    root["entries"] = std::move(list);
    return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool ResumeEntriesFromJson(std::string_view text, std::vector<ResumeEntry>& entries, std::string& problem) {
    entries.clear();
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        problem = "is not JSON";
        return false;
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<int>() != kResumeFileVersion) {
        problem = "is not a resume file of version 1";
        return false;
    }
    const auto list = root.find("entries");
    if (list == root.end() || !list->is_array()) {
        problem = "has no entries";
        return false;
    }
    for (const auto& item : *list) {
        ResumeEntry entry;
        std::string quotes;
        const bool complete = item.is_object() && TextField(item, "list", entry.list) &&
                              TextField(item, "source", entry.source) && TextField(item, "quotes", quotes) &&
                              TextField(item, "first", entry.first) && TextField(item, "last", entry.last) &&
                              (quotes == "latest" || quotes == "historical");
        const auto funds = complete ? item.find("funds") : item.end();
        if (!complete || funds == item.end() || !funds->is_array()) {
            problem = "has an entry without its list, source, quotes, dates or funds";
            return false;
        }
        for (const auto& fund : *funds) {
            if (!fund.is_string() || fund.get<std::string>().find(',') == std::string::npos) {
                problem = "has a fund that is not \"code,name\"";
                return false;
            }
            entry.funds.push_back(fund.get<std::string>());
        }
        entry.latest = quotes == "latest";
        const auto onlyNew = item.find("onlyNewDays");
        entry.onlyNewDays = onlyNew != item.end() && onlyNew->is_boolean() && onlyNew->get<bool>();
        TextField(item, "made", entry.made);
        entries.push_back(std::move(entry));
    }
    return true;
}

ResumeFileContents ReadResumeFile(const std::string& path, const std::string& language) {
    ResumeFileContents contents;
    std::error_code error;
    if (path.empty() || !fs::exists(path, error)) return contents;
    std::string text;
    std::string why;
    NullErrorSink quiet;
    if (!ReadFileFromDisk(path, text, quiet, false, std::size_t{16} << 20))
        why = "cannot be read";
    else if (ResumeEntriesFromJson(text, contents.entries, why))
        return contents;
    contents.entries.clear();
    // Kept aside, so that the next run starts afresh and nothing is lost.
    const std::string aside = AsideName(path);
    fs::rename(path, aside, error);
    contents.problem =
        fmt::format(fmt::runtime(OwnText("Resume.FileUnreadable", language)), path, why, error ? path : aside);
    return contents;
}

bool WriteResumeFile(const std::string& path, const std::vector<ResumeEntry>& entries, ErrorSink& errors) {
    if (path.empty()) return false;
    if (entries.empty()) {
        std::error_code error;
        fs::remove(path, error);
        return !error;
    }
    return WriteTextFile(path, WriteMode::Output, ResumeFileJson(entries), errors);
}

std::optional<ResumeEntry> PeekResumeEntry(const std::string& path, const std::string& list,
                                           const std::string& source) {
    std::error_code error;
    if (path.empty() || !fs::exists(path, error)) return std::nullopt;
    std::string text;
    std::string why;
    NullErrorSink quiet;
    std::vector<ResumeEntry> entries;
    if (!ReadFileFromDisk(path, text, quiet, false, std::size_t{16} << 20) ||
        !ResumeEntriesFromJson(text, entries, why))
        return std::nullopt;
    const ResumeEntry* entry = FindResumeEntry(entries, list, source);
    if (entry == nullptr || entry->funds.empty()) return std::nullopt;
    return *entry;
}

const ResumeEntry* FindResumeEntry(const std::vector<ResumeEntry>& entries, const std::string& list,
                                   const std::string& source) {
    for (const auto& entry : entries)
        if (entry.list == list && entry.source == source) return &entry;
    return nullptr;
}

std::vector<std::string> FundsToRetry(const RunReport& report) {
    std::vector<std::string> funds;
    for (const auto& fund : report.funds) {
        if (fund.code.empty()) continue;
        if (fund.result == FundResult::ServiceError || fund.result == FundResult::NotRequested ||
            fund.result == FundResult::Stopped)
            funds.push_back(fund.code + "," + fund.name);
    }
    return funds;
}

bool UpdateResumeEntry(ResumeEntry& entry, const std::vector<std::string>& fundLines, const RunReport& report) {
    std::set<std::string> handled;
    std::vector<std::string> left;
    for (std::size_t i = 0; i < fundLines.size() && i < report.funds.size(); ++i) {
        const FundResult result = report.funds[i].result;
        // A fund that failed for a passing reason keeps its place; one that
        // was answered (quotes, no data, refused) is done.
        if (result == FundResult::NotRequested)
            left.push_back(fundLines[i]);
        else if (!WorthRetrying(result))
            handled.insert(CodeOf(fundLines[i]));
    }
    std::vector<std::string> funds;
    std::set<std::string> kept;
    for (const auto& line : entry.funds)
        if (handled.count(CodeOf(line)) == 0 && kept.insert(CodeOf(line)).second) funds.push_back(line);
    for (const auto& line : left)
        if (kept.insert(CodeOf(line)).second) funds.push_back(line);
    entry.funds = std::move(funds);
    return !entry.funds.empty();
}

std::vector<std::string> ArgumentsWithSavedChoices(const std::vector<std::string>& args, const ResumeEntry& entry) {
    std::vector<std::string> added{"/src," + entry.source};
    if (entry.latest) {
        added.push_back("/td");
    } else {
        added.push_back("/date1," + entry.first);
        added.push_back("/date2," + entry.last);
    }
    return ReplacePieces(args, {"src", "td", "yst", "date1", "date2"}, added);
}

std::vector<std::string> ArgumentsWithSource(const std::vector<std::string>& args, const std::string& sourceCode) {
    return ReplacePieces(args, {"src"}, {"/src," + sourceCode});
}

void AskOnlyFor(DownloadRequest& request, const std::vector<std::string>& funds) {
    if (funds.empty()) return;
    request.fundSelectorItems = funds;
    request.fundSelectorIndex = 0;
    request.bList = true;
    // The run asks for the selector's lines only while a list is loaded.
    if (request.listText.empty()) request.listText = funds.front();
}

std::string SourceCodeOfReport(const RunReport& report) {
    for (const auto& profile : ServiceProfiles())
        if (profile.offered && !report.source.empty() && profile.displayName == report.source)
            return std::string(profile.commandLineCode);
    return {};
}

}  // namespace tv
