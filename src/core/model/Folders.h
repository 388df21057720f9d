#pragma once
// The program's folders, resolved once at start. Folder texts end in the
// native separator.
//
// Portable mode ("Portable.dat" beside the program): settings and lists live
// in the folder "Data" beside the program. Otherwise settings live in
// $XDG_CONFIG_HOME/Tallyvane/ (~/.config/Tallyvane/), lists in
// $XDG_DATA_HOME/Tallyvane/ (~/.local/share/Tallyvane/), logs in the
// documents folder.

#include <optional>
#include <string>
#include <vector>

#include "base/Environment.h"
#include "base/Guarded.h"

namespace tv {

struct Settings;
struct DownloadRequest;
class UserInterface;

struct ProgramFolders {
    std::string programFolder;      // folder of the executable
    std::string dataFolder;         // holds settings.ini
    std::string sSettingsPath;      // full path of settings.ini
    std::string sDownloadListPath;  // download list folder
    std::string strHelpFilePath;    // help folder beside the program
    std::string sDocumentsFolder;   // error log, missing-quote logs, Parameters.txt
    std::string sSystemTempFolder;  // $TMPDIR or /tmp
    bool bPortable = false;         // "Portable.dat" lies beside the program
    std::string sWindowsVersion;    // operating system name and version, for error reports
};

// Where the program runs from and what the environment says.
struct FolderEnvironment {
    std::string programFolder;  // folder of the executable, with or without separator
    EnvironmentLookup environment = ProcessEnvironment();
};

// The folder of the running executable.
std::string ExecutableFolder();

// Resolves every fixed folder and creates the data, list and documents
// folders when missing. Failures are reported; the folder texts stay set.
ProgramFolders SetProgramPaths(const FolderEnvironment& where, ErrorSink& errors);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else the documents entry of
// user-dirs.dirs, else ~/Documents.
std::string DocumentsFolder(const EnvironmentLookup& environment);

// The operating system's name and version, for error reports.
std::string OperatingSystemText();

// Appends the native separator when missing.
std::string WithSeparator(std::string folder);

// True when the folder exists.
bool FolderExists(const std::string& folder);

// Creates the folder and its parents when missing; true when it exists afterwards.
bool EnsureFolder(const std::string& folder, ErrorSink& errors);

// The storage folder used when none is set: documents & "Tallyvane Downloads/".
std::string DefaultStorageFolder(const ProgramFolders& folders);

// The storage folder from the value of "OpslagPad" (nothing when the key is
// missing): a missing, empty or no longer existing folder becomes the
// default, which is created, and corrected is set.
void ReadStorageFolder(const std::optional<std::string>& value, const ProgramFolders& folders, Settings& settings,
                       bool& corrected, ErrorSink& errors);

// The temporary folder from the value of "TempPad": the system temporary
// folder when missing or gone (read after the storage folder).
void ReadTempFolder(const std::optional<std::string>& value, const ProgramFolders& folders, Settings& settings,
                    ErrorSink& errors);

// temporaryFolder = the system temporary folder, or storage & "Temp/" when that is missing.
void EnsureTempFolder(const ProgramFolders& folders, Settings& settings, ErrorSink& errors);

// The folder one run's output files go into: the storage folder, or its
// subfolder named after the selected list when files are saved per list
// (not for a one-fund run from the command line). Created when missing.
// Empty when it cannot be created (reported).
std::string GetRunStorageFolder(const Settings& settings, const DownloadRequest& request,
                                const std::string& listFileName, ErrorSink& errors);

// A single folder or file name made from outside text that cannot leave its
// parent folder: separators become "-", "." and ".." become "_".
std::string SafeNameComponent(std::string name);

// Checks at run start that the storage folder exists; shows "The storage
// folder is not found. Please select an existing folder." when it does not.
bool CheckStorageFolder(const Settings& settings, UserInterface& ui);

}  // namespace tv
