#pragma once
// Download list files: every file in the download list folder whose name
// ends in "List.csv" is a list; the list name is the file name less
// " List.csv". Lists are read and written whole.

#include <string>
#include <string_view>
#include <vector>

#include "model/Folders.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

inline constexpr std::string_view kListSuffix = "List.csv";
inline constexpr std::string_view kListFileEnding = " List.csv";
inline constexpr std::string_view kDefaultListFileName = "US Dow Jones Ind. Av. 30 List.csv";

// Entry names (files and folders, hidden ones and "." ".." excepted) of the
// folder that end in the suffix (exact case), sorted by name. Empty when
// there are none or the folder does not exist; other errors go to errors.
std::vector<std::string> ListFileNames(const std::string& folder, std::string_view suffix, ErrorSink& errors);

// The same names joined with ",". True when at least one name was found.
bool EnumerateLists(const std::string& folder, std::string_view suffix, std::string& names, ErrorSink& errors);

// The list name of a list file name: the file name less its last nine
// characters (" List.csv"); empty for shorter names.
std::string ListNameOf(std::string_view fileName);

// True for a bare file name that stays inside its folder: not empty, no path
// separator, not "." or "..".
bool IsPlainFileName(std::string_view name);

// Reads the list file `fileName` from the download list folder. Empty text
// and false when it cannot be read or the name is not a plain file name.
bool ReadDownloadListText(const ProgramFolders& folders, const std::string& fileName, std::string& text,
                          ErrorSink& errors);

// What the user is told when ReadDownloadListText gave false for a list the
// folder holds: the list and why it cannot be read ("it is a named pipe
// (FIFO), not a file", "it is a folder, not a file", ...), in the language.
std::string ListNotReadableMessage(const ProgramFolders& folders, const std::string& fileName,
                                   std::string_view language);

// Writes the list file `fileName` in the download list folder, appending or
// replacing it. A name that is not a plain file name is refused and reported.
bool WriteDownloadListText(const ProgramFolders& folders, const std::string& fileName, std::string_view text,
                           bool append, ErrorSink& errors);

// The names for the list selector: every list file name, sorted. When the
// folder holds no list, the default list is written as
// "US Dow Jones Ind. Av. 30 List.csv", the user is told (even with
// notifications off) and that name is returned.
std::vector<std::string> FillDownloadListNames(const Settings& settings, const ProgramFolders& folders,
                                               UserInterface& ui, ErrorSink& errors);

// The compiled-in default list: thirty "code,name" lines joined by CR LF,
// without a line end after the last.
std::string DefaultDownloadListText();

}  // namespace tv
