/*
 * Finds, names, reads and writes the download list files of the list folder. Every read and write
 * passes the file name through IsPlainFileName first, so only entries directly inside the folder
 * are touched. FillDownloadListNames writes the compiled-in default list when the folder holds
 * none.
 */
#include "model/ListFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/FileKinds.h"
#include "base/TextFile.h"
#include "base/TextLines.h"
#include "base/LanguageLine.h"
#include "i18n/OwnTexts.h"

namespace tv::resources {
std::string_view DefaultDownloadList();
}  // namespace tv::resources

namespace tv {

std::vector<std::string> ListFileNames(const std::string& folder, std::string_view suffix, ErrorSink& errors) {
    Trap trap{"MainBas.EnumerateLists"};
    return Guarded(errors, trap, std::vector<std::string>{}, [&] {
        std::vector<std::string> names;
        if (folder.empty()) return names;
        std::error_code status;
        // A missing or unreadable folder gives an empty list without a report; the iterator below
        // has no error_code and throws instead, so its failures go through Guarded.
        if (!std::filesystem::is_directory(folder, status)) return names;
        // The checkpoint marks how far the work got (5: listing the folder, 10: sorting) when a
        // failure is reported.
        trap.checkpoint = 5;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            if (name.empty() || name.front() == '.') continue;  // hidden entries, "." and ".."
            // The suffix is matched in exact case, and "TechList.csv" matches as well as "Tech
            // List.csv".
            if (name.size() >= suffix.size() && name.ends_with(suffix)) names.push_back(std::move(name));
        }
        trap.checkpoint = 10;
        // Byte order puts capitals first, so "Zeta List.csv" comes before "alpha List.csv", unlike
        // the selector's case-insensitive order.
        std::sort(names.begin(), names.end());
        return names;
    });
}

bool EnumerateLists(const std::string& folder, std::string_view suffix, std::string& names, ErrorSink& errors) {
    names.clear();
    const auto found = ListFileNames(folder, suffix, errors);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i) names += ',';
        names += found[i];
    }
    return !found.empty();
}

std::string ListNameOf(std::string_view fileName) {
    // A name of exactly nine characters, " List.csv" itself, also gives an empty list name.
    if (fileName.size() <= kListFileEnding.size()) return {};
    return std::string(fileName.substr(0, fileName.size() - kListFileEnding.size()));
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // An embedded NUL is refused because a C-level file call would cut the path there.
    return name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool ReadDownloadListText(const ProgramFolders& folders, const std::string& fileName, std::string& text,
                          ErrorSink& errors) {
    text.clear();
    // An empty folder text is refused, so the name is never opened relative to the working folder.
    if (!IsPlainFileName(fileName) || folders.sDownloadListPath.empty()) return false;
    return ReadFileFromDisk(folders.sDownloadListPath + fileName, text, errors);
}

std::string ListNotReadableMessage(const ProgramFolders& folders, const std::string& fileName,
                                   std::string_view language) {
    const FileKind kind = KindOfFile(folders.sDownloadListPath + fileName);
    // An ordinary file that could not be read: the error log has the reason.
    const std::string why =
        kind == FileKind::Regular ? OwnText("FileKind.NotRead", language) : FileKindReason(kind, language);
    return fmt::format(fmt::runtime(OwnText("ListNotReadable", language)), fileName, why);
}

bool WriteDownloadListText(const ProgramFolders& folders, const std::string& fileName, std::string_view text,
                           bool append, ErrorSink& errors) {
    Trap trap{"DiskRWBas.WriteDownloadListText"};
    return Guarded(errors, trap, false, [&] {
        if (!IsPlainFileName(fileName))
            throw AppError(1010, "The list file name \"" + fileName + "\" is not a plain file name.");
        trap.checkpoint = 5;
        return WriteTextFile(folders.sDownloadListPath + fileName, append ? WriteMode::Append : WriteMode::Output, text,
                             errors);
    });
}

std::string DefaultDownloadListText() {
    std::string text = ToCrLf(resources::DefaultDownloadList());
    while (text.ends_with(kCrLf)) text.resize(text.size() - kCrLf.size());
    return text;
}

std::vector<std::string> FillDownloadListNames(const Settings& settings, const ProgramFolders& folders,
                                               UserInterface& ui, ErrorSink& errors) {
    std::vector<std::string> names = ListFileNames(folders.sDownloadListPath, kListSuffix, errors);
    if (!names.empty()) return names;
    const std::string fileName(kDefaultListFileName);
    // When even the default cannot be written, the empty names come back and nothing is shown.
    if (!WriteDownloadListText(folders, fileName, DefaultDownloadListText(), false, errors)) return names;
    names.push_back(fileName);
    MessageOptions options;
    options.splitInTwoLines = true;
    ui.ShowMessage(LanguageLine(settings.language, TextId::DefaultListCreated), options);
    return names;
}

}  // namespace tv
