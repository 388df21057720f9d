#include "model/Folders.h"

#include <sys/utsname.h>
#include <unistd.h>
#include <pwd.h>

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "model/DownloadRequest.h"
#include "model/Settings.h"
#include "base/SettingsValues.h"
#include "base/TextFile.h"
#include "base/TextLines.h"
#include "base/UserInterface.h"
#include "i18n/Language.h"

namespace tv {
namespace fs = std::filesystem;

namespace {

std::string EnvironmentValue(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string HomeFolder(const EnvironmentLookup& environment) {
    std::string home = EnvironmentValue(environment, "HOME");
    if (home.empty()) {
        if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
            home = user->pw_dir;
    }
    return home.empty() ? std::string("/") : home;
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
std::string XdgFolder(const EnvironmentLookup& environment, const char* name, const std::string& fallback) {
    const std::string value = EnvironmentValue(environment, name);
    return (!value.empty() && value.front() == '/') ? value : fallback;
}

// The documents entry of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string DocumentsFromUserDirs(const std::string& configHome, const std::string& home) {
    std::string text;
    NullErrorSink quiet;
    if (!ReadFileFromDisk(configHome + "/user-dirs.dirs", text, quiet, false, 1 << 20)) return {};
    for (const auto& line : SplitLines(text)) {
        std::string_view entry = TrimBlanks(line);
        constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
        if (!entry.starts_with(key)) continue;
        entry.remove_prefix(key.size());
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') entry = entry.substr(1, entry.size() - 2);
        std::string path(entry);
        if (path.starts_with("$HOME")) path = home + path.substr(5);
        if (!path.empty() && path.front() == '/') return path;
    }
    return {};
}

}  // namespace

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool FolderExists(const std::string& folder) {
    std::error_code ignored;
    return !folder.empty() && fs::is_directory(folder, ignored);
}

bool EnsureFolder(const std::string& folder, ErrorSink& errors) {
    if (FolderExists(folder)) return true;
    Trap trap{"MainBas.EnsureFolder"};
    return Guarded(errors, trap, false, [&] {
        trap.details = folder;
        fs::create_directories(folder);
        return true;
    });
}

std::string ExecutableFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return WithSeparator(fs::current_path().string());
    return WithSeparator(self.parent_path().string());
}

std::string DocumentsFolder(const EnvironmentLookup& environment) {
    const std::string home = HomeFolder(environment);
    const std::string configHome = XdgFolder(environment, "XDG_CONFIG_HOME", home + "/.config");
    std::string documents = EnvironmentValue(environment, "XDG_DOCUMENTS_DIR");
    if (documents.empty() || documents.front() != '/') documents = DocumentsFromUserDirs(configHome, home);
    if (documents.empty()) documents = home + "/Documents";
    return WithSeparator(documents);
}

std::string OperatingSystemText() {
    std::string name = "Linux";
    std::string text;
    NullErrorSink quiet;
    if (ReadFileFromDisk("/etc/os-release", text, quiet, false, 1 << 16)) {
        for (const auto& line : SplitLines(text)) {
            if (!line.starts_with("PRETTY_NAME=")) continue;
            std::string_view value = std::string_view(line).substr(12);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (!value.empty()) name = std::string(value);
        }
    }
    utsname system{};
    const std::string kernel = ::uname(&system) == 0 ? std::string(system.release) : std::string();
    return fmt::format("{},  Kernel: {}", name, kernel);
}

ProgramFolders SetProgramPaths(const FolderEnvironment& where, ErrorSink& errors) {
    ProgramFolders folders;
    const EnvironmentLookup& environment = where.environment;
    folders.programFolder = WithSeparator(where.programFolder);
    std::error_code ignored;
    folders.bPortable = fs::is_regular_file(folders.programFolder + "Portable.dat", ignored);

    const std::string home = HomeFolder(environment);
    if (folders.bPortable) {
        folders.dataFolder = folders.programFolder + "Data/";
        folders.sDownloadListPath = folders.dataFolder;
    } else {
        folders.dataFolder = WithSeparator(XdgFolder(environment, "XDG_CONFIG_HOME", home + "/.config")) + "Tallyvane/";
        folders.sDownloadListPath =
            WithSeparator(XdgFolder(environment, "XDG_DATA_HOME", home + "/.local/share")) + "Tallyvane/";
    }
    EnsureFolder(folders.dataFolder, errors);
    EnsureFolder(folders.sDownloadListPath, errors);
    folders.sSettingsPath = folders.dataFolder + "settings.ini";
    folders.strHelpFilePath = folders.programFolder + "help/";

    folders.sDocumentsFolder = DocumentsFolder(environment);
    EnsureFolder(folders.sDocumentsFolder, errors);

    std::string temp = EnvironmentValue(environment, "TMPDIR");
    if (temp.empty() || temp.front() != '/') temp = "/tmp";
    folders.sSystemTempFolder = WithSeparator(temp);
    folders.sWindowsVersion = OperatingSystemText();
    return folders;
}

std::string DefaultStorageFolder(const ProgramFolders& folders) {
    return folders.sDocumentsFolder + "Tallyvane Downloads/";
}

void ReadStorageFolder(const std::optional<std::string>& value, const ProgramFolders& folders, Settings& settings,
                       bool& corrected, ErrorSink& errors) {
    if (value && !value->empty()) {
        settings.storageFolder = WithSeparator(*value);
    } else {
        settings.storageFolder = DefaultStorageFolder(folders);
        corrected = true;
    }
    if (!FolderExists(settings.storageFolder)) {
        settings.storageFolder = DefaultStorageFolder(folders);
        EnsureFolder(settings.storageFolder, errors);
        corrected = true;
    }
}

void ReadTempFolder(const std::optional<std::string>& value, const ProgramFolders& folders, Settings& settings,
                    ErrorSink& errors) {
    settings.temporaryFolder = (value && !value->empty()) ? WithSeparator(*value) : folders.sSystemTempFolder;
    if (!FolderExists(settings.temporaryFolder)) EnsureTempFolder(folders, settings, errors);
}

void EnsureTempFolder(const ProgramFolders& folders, Settings& settings, ErrorSink& errors) {
    if (FolderExists(folders.sSystemTempFolder)) {
        settings.temporaryFolder = folders.sSystemTempFolder;
        return;
    }
    settings.temporaryFolder = WithSeparator(settings.storageFolder) + "Temp/";
    EnsureFolder(settings.temporaryFolder, errors);
}

std::string SafeNameComponent(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '-';
    if (name.empty() || name == "." || name == "..") name = std::string(name.size() + 1, '_');
    return name;
}

std::string GetRunStorageFolder(const Settings& settings, const DownloadRequest& request,
                                const std::string& listFileName, ErrorSink& errors) {
    std::string folder = WithSeparator(settings.storageFolder);
    const bool oneFundFromCommandLine = request.bCmdLine && !request.bList;
    constexpr std::string_view suffix = " List.csv";
    if (settings.bSavePerDir && !oneFundFromCommandLine && !listFileName.empty()) {
        std::string list = listFileName;
        if (list.size() >= suffix.size()) list.resize(list.size() - suffix.size());
        folder = WithSeparator(folder + SafeNameComponent(list));
    }
    return EnsureFolder(folder, errors) ? folder : std::string();
}

bool CheckStorageFolder(const Settings& settings, UserInterface& ui) {
    if (FolderExists(settings.storageFolder)) return true;
    ui.ShowMessage(LanguageTable(settings.language).Line(TextId::StorageFolderNotFound));
    return false;
}

}  // namespace tv
