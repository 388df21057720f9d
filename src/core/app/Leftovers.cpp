#include "app/Leftovers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/TextFile.h"
#include "download/RawDownloadFile.h"

namespace tv {
namespace fs = std::filesystem;

namespace {

bool ProcessRuns(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A plain file (never a link) untouched for at least kLeftoverAge.
bool IsOldPlainFile(const fs::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) return false;
    const auto written = entry.last_write_time(error);
    if (error) return false;
    return fs::file_time_type::clock::now() - written >= kLeftoverAge;
}

void RemoveFile(const fs::path& path, std::vector<std::string>& removed) {
    std::error_code error;
    if (fs::remove(path, error)) removed.push_back(path.string());
}

void RemoveWriterLeftovers(const fs::path& folder, std::vector<std::string>& removed) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto parts = ParseTemporaryFileName(it->path().filename().string());
        if (!parts || !IsOldPlainFile(*it) || ProcessRuns(parts->pid)) continue;
        RemoveFile(it->path(), removed);
    }
}

void RemoveStorageLeftovers(const std::string& storage, std::vector<std::string>& removed) {
    if (storage.empty()) return;
    const fs::path folder(storage);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) return;
    RemoveWriterLeftovers(folder, removed);
    // The per-list subfolders, one level down; linked folders lead elsewhere.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (it->is_directory(entryError) && !it->is_symlink(entryError)) RemoveWriterLeftovers(it->path(), removed);
    }
}

// Takes the instance lock on the private folder itself (no file of its own
// to leave behind); tells whether this is the only running instance.
int JoinRunningInstances(std::string privateFolder, bool& alone) {
    alone = false;
    while (privateFolder.size() > 1 && privateFolder.back() == '/') privateFolder.pop_back();
    const int fd = ::open(privateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    return fd;
}

void RemoveRawLeftovers(const std::string& privateFolder, std::vector<std::string>& removed) {
    std::error_code error;
    for (fs::directory_iterator it(privateFolder, error), end; !error && it != end; it.increment(error)) {
        if (IsRawDownloadFileName(it->path().filename().string()) && IsOldPlainFile(*it))
            RemoveFile(it->path(), removed);
    }
}

}  // namespace

ProgramInstance::~ProgramInstance() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

ProgramInstance& ProgramInstance::operator=(ProgramInstance&& other) noexcept {
    if (this != &other) {
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = other.lockFd_;
        other.lockFd_ = -1;
    }
    return *this;
}

bool IsRawDownloadFileName(std::string_view name) {
    // "YYYYMMDD_" then hour, minute and second of one or two digits each,
    // separated by ";", then ".csv".
    const auto digits = [](std::string_view part, std::size_t least, std::size_t most) {
        if (part.size() < least || part.size() > most) return false;
        for (const char c : part)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (name.size() < 9 + 5 + 4 || !name.ends_with(".csv") || name[8] != '_' || !digits(name.substr(0, 8), 8, 8))
        return false;
    std::string_view clock = name.substr(9, name.size() - 9 - 4);
    for (int part = 0; part < 3; ++part) {
        const auto semicolon = clock.find(';');
        const bool last = part == 2;
        if (last != (semicolon == std::string_view::npos)) return false;
        if (!digits(clock.substr(0, semicolon), 1, 2)) return false;
        if (!last) clock.remove_prefix(semicolon + 1);
    }
    return true;
}

LeftoverOutcome RemoveLeftoversAtStart(const Settings& settings) {
    LeftoverOutcome outcome;
    RemoveStorageLeftovers(settings.storageFolder, outcome.removed);

    std::string privateFolder;
    try {
        privateFolder = PrivateTempFolder(settings.temporaryFolder);
    } catch (...) {
        return outcome;  // not a folder of ours: nothing in it is touched
    }
    bool alone = false;
    const int lock = JoinRunningInstances(privateFolder, alone);
    if (lock < 0) return outcome;
    if (alone) RemoveRawLeftovers(privateFolder, outcome.removed);
    // From now on a shared lock: other instances see this one running.
    ::flock(lock, LOCK_SH);
    outcome.instance = ProgramInstance(lock);
    return outcome;
}

}  // namespace tv
