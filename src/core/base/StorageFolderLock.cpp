#include "base/StorageFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace tv {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when path still names the file open as fd.
bool StillNamed(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(open, named);
}

}  // namespace

std::string StorageFolderLock::LockFilePath(const std::string& folder) {
    std::string path = folder.empty() ? std::string("./") : folder;
    if (path.back() != '/') path.push_back('/');
    path.append(kFileName);
    return path;
}

StorageFolderLock::StorageFolderLock(StorageFolderLock&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

StorageFolderLock& StorageFolderLock::operator=(StorageFolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

StorageFolderLock::Outcome StorageFolderLock::TryTake(const std::string& folder) {
    if (held()) return Outcome::Taken;
    const std::string path = LockFilePath(folder);
    // The holder removes the file as it lets go, so a lock won on a file
    // that was removed meanwhile holds nothing: try again on the new file.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Read-only is enough for flock, and lets runs of other users of a
        // shared folder use the same file.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) return Outcome::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Outcome::Busy : Outcome::Unavailable;
        }
        if (StillNamed(fd, path)) {
            fd_ = fd;
            path_ = path;
            return Outcome::Taken;
        }
        ::close(fd);
    }
    return Outcome::Busy;
}

StorageFolderLock::Outcome StorageFolderLock::Take(const std::string& folder, std::chrono::milliseconds maxWait,
                                                   const std::atomic<bool>* stop,
                                                   const std::function<void()>& onWaiting,
                                                   std::chrono::milliseconds pollEvery) {
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    // A free folder is taken even after Stop: the caller ends its work as usual.
    Outcome outcome = TryTake(folder);
    if (outcome != Outcome::Busy) return outcome;
    if (onWaiting) onWaiting();
    const auto giveUpAt = std::chrono::steady_clock::now() + maxWait;
    for (;;) {
        if (stopped()) return Outcome::Stopped;
        const auto now = std::chrono::steady_clock::now();
        if (maxWait.count() >= 0 && now >= giveUpAt) return Outcome::Busy;
        auto pause = pollEvery;
        if (maxWait.count() >= 0)
            pause = std::min(pause, std::chrono::duration_cast<std::chrono::milliseconds>(giveUpAt - now) +
                                        std::chrono::milliseconds(1));
        std::this_thread::sleep_for(pause);
        if (stopped()) return Outcome::Stopped;
        outcome = TryTake(folder);
        if (outcome != Outcome::Busy) return outcome;
    }
}

void StorageFolderLock::Release() noexcept {
    if (fd_ < 0) return;
    // Removed while still held, so no other run can have taken it; a file
    // that someone else put in its place stays.
    if (StillNamed(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace tv
