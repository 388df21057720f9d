#include "convert/StagedFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include <fmt/format.h>

namespace tv {
namespace {

[[noreturn]] void ThrowIoError(std::string_view what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), fmt::format("{} {}", what, path));
}

std::string FolderOf(const std::string& path) {
    const std::filesystem::path target(path);
    return target.has_parent_path() ? target.parent_path().string() : std::string(".");
}

void WriteAll(int fd, std::string_view bytes, const std::string& target) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowIoError("Cannot write", target);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Writes the staged file. On Linux its data only starts on its way to the
// disk here; the commit waits for all staged files at once (see
// FlushStagedData). Elsewhere each file is flushed now.
void WriteStagedFile(const std::string& target, std::string_view text, std::string& temp) {
    const int fd = CreateTemporaryFileBeside(target, WriteOptions{}, temp);
    try {
        WriteAll(fd, text, target);
        WriteAll(fd, "\r\n", target);
#ifdef __linux__
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
        if (::fsync(fd) != 0) ThrowIoError("Cannot flush", target);
#endif
    } catch (...) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = error;
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        ThrowIoError("Cannot close", target);
    }
}

bool FlushFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

// Makes the data of the staged files in a folder lasting before any of them
// is renamed over its target, so that a crash can only ever leave the old
// file or the new one whole. One syncfs of the folder's file system waits
// for all of them together (their writing started when they were staged)
// instead of one flush per file; when it fails, each file is flushed on its
// own to learn which one failed. False entries are the files that failed.
std::vector<bool> FlushStagedData(const std::string& folder, const std::vector<const std::string*>& temps) {
    std::vector<bool> flushed(temps.size(), true);
#ifdef __linux__
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool all = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (all) return flushed;
    for (std::size_t i = 0; i < temps.size(); ++i) flushed[i] = FlushFile(*temps[i]);
#endif
    return flushed;
}

// Flushes a folder's entries (the renames in it) to disk.
void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

StagedFiles::~StagedFiles() { Discard(); }

bool StagedFiles::Stage(const std::string& target, std::string_view text, ErrorSink& errors, WriteFailure* failure,
                        bool keepExisting) {
    if (failure != nullptr) *failure = WriteFailure::Other;
    Trap trap{"DiskRWBas.WriteTextFile"};
    trap.details = target;
    std::string temp;
    const bool staged = Guarded(errors, trap, false, [&] {
        try {
            WriteStagedFile(target, text, temp);
        } catch (const std::system_error& e) {
            if (failure != nullptr && e.code().category() == std::generic_category())
                *failure = WriteFailureOf(e.code().value());
            throw;
        }
        return true;
    });
    if (!staged) return false;
    if (const auto known = latest_.find(target); known != latest_.end()) {
        Entry& older = entries_[known->second];
        ::unlink(older.temp.c_str());
        older.superseded = true;
    }
    latest_[target] = entries_.size();
    entries_.push_back({target, std::move(temp), false, keepExisting});
    if (failure != nullptr) *failure = WriteFailure::None;
    return true;
}

const std::string* StagedFiles::StagedPath(const std::string& target) const {
    const auto known = latest_.find(target);
    return known == latest_.end() ? nullptr : &entries_[known->second].temp;
}

std::vector<std::string> StagedFiles::Commit(ErrorSink& errors, std::vector<std::string>* kept) {
    std::vector<std::string> failed;
    // The staged files of each folder, their data made lasting first.
    std::map<std::string, std::vector<Entry*>> byFolder;
    for (Entry& entry : entries_)
        if (!entry.superseded) byFolder[FolderOf(entry.target)].push_back(&entry);
    std::set<const Entry*> notFlushed;
    for (const auto& [folder, staged] : byFolder) {
        std::vector<const std::string*> temps;
        for (const Entry* entry : staged) temps.push_back(&entry->temp);
        const std::vector<bool> flushed = FlushStagedData(folder, temps);
        for (std::size_t i = 0; i < staged.size(); ++i)
            if (!flushed[i]) notFlushed.insert(staged[i]);
    }
    std::set<std::string> folders;
    for (const Entry& entry : entries_) {
        if (entry.superseded) continue;
        errno = EIO;
        if (notFlushed.count(&entry) == 0 &&
            (entry.keepExisting ? RenameWithoutReplacing(entry.temp, entry.target)
                                : ::rename(entry.temp.c_str(), entry.target.c_str()) == 0)) {
            folders.insert(FolderOf(entry.target));
            continue;
        }
        const int error = errno;
        ::unlink(entry.temp.c_str());
        failed.push_back(entry.target);
        if (entry.keepExisting && error == EEXIST) {
            if (kept != nullptr) kept->push_back(entry.target);
            continue;
        }
        Trap trap{"DiskRWBas.WriteTextFile"};
        trap.details = entry.target;
        GuardedVoid(errors, trap, [&] {
            throw std::system_error(error, std::generic_category(), fmt::format("Cannot replace {}", entry.target));
        });
    }
    // One flush per folder makes all its renames lasting.
    for (const std::string& folder : folders) FlushFolder(folder);
    entries_.clear();
    latest_.clear();
    return failed;
}

void StagedFiles::Discard() {
    for (const Entry& entry : entries_)
        if (!entry.superseded) ::unlink(entry.temp.c_str());
    entries_.clear();
    latest_.clear();
}

}  // namespace tv
