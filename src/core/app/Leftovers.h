#pragma once
// Files a run leaves behind when the program is killed or crashes: the
// hidden temporary files of the whole-file writer (".NAME.tmp-PID-XXXXXX")
// in the storage folder and its per-list subfolders, and raw download files
// in the program's private temporary folder. Nothing else removes them, so
// every start removes those that no running instance can still be writing.

#include <chrono>
#include <string>
#include <vector>

#include "model/Settings.h"

namespace tv {

// A temporary file untouched for this long is no longer being written: the
// writer renames it moments after its last write.
inline constexpr std::chrono::minutes kLeftoverAge{15};

// Marks this process as a running instance of the program for as long as it
// lives (a shared lock on the private temporary folder). Raw
// download files are removed only when no other instance holds it.
class ProgramInstance {
public:
    ProgramInstance() = default;
    explicit ProgramInstance(int lockFd) : lockFd_(lockFd) {}
    ~ProgramInstance();
    ProgramInstance(ProgramInstance&& other) noexcept : lockFd_(other.lockFd_) { other.lockFd_ = -1; }
    ProgramInstance& operator=(ProgramInstance&& other) noexcept;
    ProgramInstance(const ProgramInstance&) = delete;
    ProgramInstance& operator=(const ProgramInstance&) = delete;

    bool registered() const { return lockFd_ >= 0; }

private:
    int lockFd_ = -1;
};

struct LeftoverOutcome {
    ProgramInstance instance;          // keep it for the program's lifetime
    std::vector<std::string> removed;  // full paths of the files removed
};

// Run once at start, before any download. Removes, only by the program's own
// name patterns and only in its own folders:
// - in the storage folder and its subfolders one level down, writer
//   temporary files older than kLeftoverAge whose writing process (when the
//   name holds it) no longer runs;
// - in the private temporary folder, raw download files older than
//   kLeftoverAge, and only when no other instance of the program runs.
// Nothing that fails here is reported: a leftover that stays does no harm.
LeftoverOutcome RemoveLeftoversAtStart(const Settings& settings);

// True for the name of a raw download file ("20240305_14;07;09.csv").
bool IsRawDownloadFileName(std::string_view name);

}  // namespace tv
