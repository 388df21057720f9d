#pragma once
// Output folders and file names: automatic names from code, name and date,
// fixed names, names after the download list, running numbers for existing
// files, and names the file system keeps for devices. Codes, names, list
// names and fixed names are made safe first: they never lead out of the
// storage folder.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DownloadRequest.h"
#include "model/Settings.h"
#include "base/TextFile.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

// What became of the output files of one conversion.
struct OutputFilesReport {
    enum class Stop { None, DiskFull, NotWritable };
    std::size_t written = 0;
    std::vector<std::string> writtenFiles;  // the files written, in the order written
    std::size_t notWritten = 0;             // files not written, those never tried after a stop included
    std::vector<std::string> failedFiles;   // the files whose write failed
    std::vector<std::string> keptFiles;     // of those, files that appeared meanwhile and were not replaced
    Stop stoppedBy = Stop::None;            // why the writing stopped before the end
    std::string folder;                     // the output folder
};

// Everything the output file writers work with.
struct OutputFilesContext {
    const Settings& settings;
    const DownloadRequest& request;
    UserInterface& ui;
    ErrorSink& errors;
    const std::atomic<bool>* bStop = nullptr;  // the Stop button
    std::string listName;                      // the selected download list, without " List.csv"
    std::string today;                         // "YYYY-MM-DD", for automatic file names
    OutputFilesReport* report = nullptr;       // when set, receives what was written
    // Files this run has prepared but not yet put in place: they count as
    // existing when a free numbered name is sought.
    std::function<bool(const std::string&)> isPending{};
    // When set, told the path and the text of every file written, as it is
    // written (the run report reads its figures from these texts).
    std::function<void(const std::string& path, std::string_view text)> written{};
};

// The longest file name (with extension) the program writes: the whole-file
// writer's temporary name adds its bytes and must stay within the file
// system's 255.
inline constexpr std::size_t kMaxFileNameBytes = 255 - kTemporaryNameExtraBytes;

// The file part of a name without extension cut (on a UTF-8 character
// boundary) so that it still fits with the extension and a running number.
std::string FitFileName(const std::string& nameWithoutExtension, std::string_view extension);

// True when a file can be created in the folder (tried with an empty file
// that is removed again). A folder that does not exist counts as writable:
// it is made when the files are written.
bool FolderIsWritable(const std::string& folder);

// A text from outside made fit to be one file name part: path separators,
// control characters and ".." replaced by "_", so it can never name a
// folder above or below the storage folder.
std::string SafeFileNamePart(std::string_view text);

// The output folder (storage folder, or its sub-folder named after the
// list), created when missing, with a trailing separator.
bool StorageSubfolder(const OutputFilesContext& context, std::string& folder);

// Names without extension.
std::string MakeDedicatedFileName(const OutputFilesContext& context, std::string_view code, std::string_view name,
                                  const std::string& folder);
std::string GetFileNameOneDownloadedFund(const OutputFilesContext& context, std::string_view code,
                                         std::string_view name, const std::string& folder);

// Names with extension.
std::string FileNameForStock(const OutputFilesContext& context, std::string_view code, std::string_view name,
                             const std::string& folder);
std::string IndexedNamePlusExt(const OutputFilesContext& context, const std::string& name);
std::string GetNextFileNameWithIndex(const std::string& name, std::string_view extension,
                                     const OutputFilesContext* context = nullptr);
std::string DLlistFileName(const OutputFilesContext& context, const std::string& folder);
std::string FileNameForListPerDate(const OutputFilesContext& context, std::string_view isoDate,
                                   const std::string& folder);

// name becomes a free name: " (1)", " (2)" ... after it, or "(1) " ... in
// front of the file part of a reserved name. False when none was found.
bool NextIndexedFileName(std::string& name, std::string_view extension, const OutputFilesContext* context = nullptr);
// name followed by "." and the extension, numbered when overwriting is off
// and the file exists.
void AddFileExtension(const OutputFilesContext& context, std::string& name);

// True when the first three characters of the file part occur in the list of
// device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9), letter case ignored.
bool IsReservedFileName(std::string_view path);
// Puts "1" (overwriting) or a running number "(n) " in front of the file part.
bool AvoidReservedFileName(const OutputFilesContext& context, std::string& path);

}  // namespace tv
