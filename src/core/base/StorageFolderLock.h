#pragma once
// One run at a time writes to a storage folder. Two runs that wrote at once
// (a timer firing while the user presses GO, two scheduled runs) read the
// same files to append to them and then put their own versions in place, so
// the later one silently undid the earlier one's work. A run therefore
// holds this lock from before its first file in the folder until its files
// are in place.
//
// The lock is an advisory lock (flock) on a hidden, empty file in the
// folder. The operating system drops it when the holding process ends in
// any way, killed included, so a crashed run never blocks the folder. The
// holder removes the file when it lets go; a file left by a killed run is
// taken over by the next run and removed by it.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace tv {

class StorageFolderLock {
public:
    enum class Outcome {
        Taken,        // this object holds the folder now
        Busy,         // another run holds it, also after the longest wait
        Stopped,      // Stop was pressed while waiting
        Unavailable,  // no lock can be made there (no lock file, no locks on that file system)
    };

    // The hidden lock file in every storage folder.
    static constexpr std::string_view kFileName = ".tallyvane-writing.lock";
    static std::string LockFilePath(const std::string& folder);

    StorageFolderLock() = default;
    ~StorageFolderLock() { Release(); }
    StorageFolderLock(StorageFolderLock&& other) noexcept;
    StorageFolderLock& operator=(StorageFolderLock&& other) noexcept;
    StorageFolderLock(const StorageFolderLock&) = delete;
    StorageFolderLock& operator=(const StorageFolderLock&) = delete;

    // One try, without waiting.
    Outcome TryTake(const std::string& folder);

    // Takes the lock, waiting while another run holds it. onWaiting is
    // called once, when the waiting begins. The wait ends with Busy after
    // maxWait (a negative maxWait waits without bound) and with Stopped as
    // soon as stop turns true (a free folder is taken whatever stop says).
    Outcome Take(const std::string& folder, std::chrono::milliseconds maxWait, const std::atomic<bool>* stop,
                 const std::function<void()>& onWaiting = {},
                 std::chrono::milliseconds pollEvery = std::chrono::milliseconds(100));

    bool held() const { return fd_ >= 0; }

    // Removes the lock file and lets go; nothing when not held.
    void Release() noexcept;

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace tv
