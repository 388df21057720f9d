#pragma once
// What kind of thing a path names, and whether a whole-file write may go
// there. A name the user gives can stand for a named pipe, a folder or a
// device as well as a file: reading a pipe waits for a writer that never
// comes, reading /dev/zero never ends, and replacing a pipe or a device by a
// file breaks whatever used it. Readers and writers ask here first.

#include <string>
#include <string_view>

namespace tv {

enum class FileKind {
    Missing,  // nothing there (a link to nothing counts as LinkToNothing)
    Regular,  // an ordinary file, or a link to one
    Folder,
    Pipe,    // a named pipe (FIFO)
    Device,  // a character or block device
    Socket,
    LinkToNothing,  // a symbolic link whose target does not exist
    Unknown,        // it could not be looked at (no access to its folder)
};

// The kind of what path names, following symbolic links.
FileKind KindOfFile(const std::string& path);

// The text that says what a path that is not an ordinary file is ("it is a
// named pipe"), in the interface language; empty for Regular.
std::string FileKindReason(FileKind kind, std::string_view language);

// Whether a whole-file write of a new version may go to path.
struct WriteTarget {
    enum class Problem {
        None,
        NotAFile,           // something other than an ordinary file is there (kind says what)
        FolderMissing,      // the folder it would go into does not exist
        FolderNotWritable,  // no file can be created in that folder
    };
    Problem problem = Problem::None;
    FileKind kind = FileKind::Missing;
    std::string writePath;  // where the write goes: the file a link points to, else path
    std::string folder;     // the folder the new version is created in

    bool ok() const { return problem == Problem::None; }
};

// Looks at path as a target of WriteTextFile's atomic replace: an ordinary
// file or nothing, in a folder where a file can be created (found out by
// creating and removing an empty hidden temporary file there, as the write
// itself will). A link to an ordinary file is written through: the file it
// points to gets the new version and the link stays.
WriteTarget CheckWriteTarget(const std::string& path);

// Why a write target is refused, in the interface language; empty when it is fine.
std::string WriteTargetReason(const WriteTarget& target, std::string_view language);

}  // namespace tv
