/*
 * Classifies what a path names and checks whether a file may be written there. KindOfFile follows
 * links with stat and falls back to lstat to tell a dangling link from a missing file.
 * CheckWriteTarget builds on it: it resolves a link to a regular file, then probes the parent
 * folder by creating and removing a temporary file. The Reason functions turn a kind or a problem
 * into text in the given language.
 */
#include "base/FileKinds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/TextFile.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace fs = std::filesystem;

namespace {

bool IsSymbolicLink(const std::string& path) {
    // lstat looks at the link itself, so it succeeds on a link whose target is gone.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool EndsInSeparator(const std::string& path) { return !path.empty() && path.back() == '/'; }

// True when a file can be created beside path: the temporary file the
// atomic write starts with is created and removed again.
bool CanCreateFileBeside(const std::string& path) {
    try {
        std::string temp;
        // Any std::exception from creating the file counts as not writable; a created file is
        // closed and removed at once.
        const int fd = CreateTemporaryFileBeside(path, {}, temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

FileKind KindOfFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Errors other than a missing entry, such as denied access, give Unknown rather than
        // Missing.
        if (errno != ENOENT && errno != ENOTDIR) return FileKind::Unknown;
        return IsSymbolicLink(path) ? FileKind::LinkToNothing : FileKind::Missing;
    }
    if (S_ISREG(info.st_mode)) return FileKind::Regular;
    if (S_ISDIR(info.st_mode)) return FileKind::Folder;
    if (S_ISFIFO(info.st_mode)) return FileKind::Pipe;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return FileKind::Device;
    if (S_ISSOCK(info.st_mode)) return FileKind::Socket;
    return FileKind::Unknown;
}

std::string FileKindReason(FileKind kind, std::string_view language) {
    switch (kind) {
        case FileKind::Regular:
            return {};
        case FileKind::Missing:
            return OwnText("FileKind.Missing", language);
        case FileKind::Folder:
            return OwnText("FileKind.Folder", language);
        case FileKind::Pipe:
            return OwnText("FileKind.Pipe", language);
        case FileKind::Device:
            return OwnText("FileKind.Device", language);
        case FileKind::Socket:
            return OwnText("FileKind.Socket", language);
        case FileKind::LinkToNothing:
            return OwnText("FileKind.LinkToNothing", language);
        case FileKind::Unknown:
            break;
    }
    return OwnText("FileKind.Unknown", language);
}

WriteTarget CheckWriteTarget(const std::string& path) {
    WriteTarget target;
    target.writePath = path;
    // A path ending in "/" is treated as a folder without asking the filesystem.
    target.kind = EndsInSeparator(path) ? FileKind::Folder : KindOfFile(path);
    if (target.kind != FileKind::Missing && target.kind != FileKind::Regular) {
        target.problem = WriteTarget::Problem::NotAFile;
        return target;
    }
    // For a link to a regular file the resolved path becomes the write path, so the file is
    // created beside the target; if canonical fails, the path stays as given.
    if (target.kind == FileKind::Regular && IsSymbolicLink(path)) {
        std::error_code error;
        const fs::path resolved = fs::canonical(path, error);
        if (!error) target.writePath = resolved.string();
    }
    const fs::path where = fs::path(target.writePath).parent_path();
    // A bare name such as "prices.csv" has no parent, so the current folder "." is checked.
    target.folder = where.empty() ? std::string(".") : where.string();
    // The folder is checked before the probe, so a missing folder is never reported as not
    // writable.
    if (KindOfFile(target.folder) != FileKind::Folder)
        target.problem = WriteTarget::Problem::FolderMissing;
    else if (!CanCreateFileBeside(target.writePath))
        target.problem = WriteTarget::Problem::FolderNotWritable;
    return target;
}

std::string WriteTargetReason(const WriteTarget& target, std::string_view language) {
    switch (target.problem) {
        case WriteTarget::Problem::None:
            return {};
        case WriteTarget::Problem::NotAFile:
            return FileKindReason(target.kind, language);
        case WriteTarget::Problem::FolderMissing:
            return fmt::format(fmt::runtime(OwnText("WriteTarget.FolderMissing", language)), target.folder);
        case WriteTarget::Problem::FolderNotWritable:
            return fmt::format(fmt::runtime(OwnText("WriteTarget.FolderNotWritable", language)), target.folder);
    }
    // Reached only for a value outside the listed problems.
    return {};
}

}  // namespace tv
