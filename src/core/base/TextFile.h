#pragma once
// Whole-file text input and output. Every text file of the program goes
// through ReadFileFromDisk or WriteTextFile; nothing reads line by line.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Guarded.h"

namespace tv {

enum class WriteMode {
    Append,  // add the text and a line end at the end of the file
    Output,  // replace the file with the text and a line end, atomically
    Binary,  // write the text's bytes from the first byte on; a longer old tail stays
};

// Why a write failed, for callers that act on the reason (stop at a full disk).
enum class WriteFailure { None, NoSpace, NotAllowed, NameTooLong, Exists, Other };

struct WriteOptions {
    bool ownerOnly = false;           // create or replace the file readable by its owner only (0600)
    WriteFailure* failure = nullptr;  // when set, receives why the write failed (None on success)
    // "Output" never replaces a file that exists when the new one is put in
    // place, also one that appeared while it was written: the write then
    // fails, unreported, with WriteFailure::Exists and the file stays as it is.
    bool keepExisting = false;
};

// Creates an empty temporary file beside path, exclusively, with the rights
// path will have (owner-only when asked, those of the file it replaces, or
// the usual ones), for a write that ends in a rename over path. Returns the
// open descriptor and puts its name in temp; throws std::system_error.
int CreateTemporaryFileBeside(const std::string& path, const WriteOptions& options, std::string& temp);

// Renames the finished temporary file temp to target unless target exists
// (checked and renamed in one step where the file system can). False with
// errno EEXIST when target exists; temp then stays for the caller to remove.
bool RenameWithoutReplacing(const std::string& temp, const std::string& target);

// Why a write failed, from its errno value.
WriteFailure WriteFailureOf(int error);

inline constexpr std::size_t kDefaultReadLimit = std::size_t{1} << 30;  // 1 GiB

// Reads a whole file. False, without a report, when the path is empty, names a
// folder (ends in a separator), does not exist, is not an ordinary file (a
// folder, a named pipe, a device: KindOfFile says which; none of them is ever
// opened for a wait or read without end) or is hidden (a dot file) and
// includeHidden is false. A file that is not valid UTF-8 is taken as
// Windows-1252 and converted. A file larger than maxBytes, or a read error,
// is reported to errors and gives false. The text is empty on every failure.
bool ReadFileFromDisk(const std::string& path, std::string& text, ErrorSink& errors, bool includeHidden = false,
                      std::size_t maxBytes = kDefaultReadLimit);

// Writes a whole file. "Output" goes to a temporary file in the same folder,
// is flushed to disk and renamed over the target, so a failed write never
// loses the old file. A path ending in a separator is refused without a
// report. Errors are reported to errors and give false.
bool WriteTextFile(const std::string& path, WriteMode mode, std::string_view text, ErrorSink& errors,
                   const WriteOptions& options = {});

// Hands one part of a file's text to the file being written.
using TextPartWriter = std::function<void(std::string_view part)>;

// Writes a file as "Output" does, from parts: write is called once and
// hands the text part by part to the writer it is given; a line end follows
// the last part. For a text too large to be held whole. Errors (also those
// write throws) are reported to errors and give false; the old file stays.
bool WriteTextFileInParts(const std::string& path, const std::function<void(const TextPartWriter&)>& write,
                          ErrorSink& errors, const WriteOptions& options = {});

// The hidden temporary file "Output" writes beside NAME before renaming it
// over NAME: ".NAME.tmp-PID-XXXXXX", the writing process's id and six random
// letters or digits.
std::string TemporaryFileName(std::string_view fileName, long pid, std::string_view tail);

// The bytes TemporaryFileName adds to a name at the most: ".", ".tmp-", a
// process id of up to seven digits, "-" and six random characters.
inline constexpr std::size_t kTemporaryNameExtraBytes = 20;

struct TemporaryFileParts {
    std::string fileName;  // the file it was to replace
    long pid = 0;          // the writing process; 0 in names of older versions
};

// The parts of a name TemporaryFileName makes (or older versions made,
// without the process id); nothing for any other name.
std::optional<TemporaryFileParts> ParseTemporaryFileName(std::string_view name);

// True when the text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// Converts Windows-1252 text to UTF-8.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace tv
