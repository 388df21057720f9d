/*
 * Builds the error log path and rotates the log at start-up. CleanUpErrorLog runs inside Guarded,
 * so a filesystem exception goes to the sink with the trap's checkpoint and details, and the
 * result is false.
 */
#include "base/ErrorLogFiles.h"

#include <filesystem>

namespace tv {

std::string ErrorLogPath(const std::string& logFolder) { return logFolder + std::string(kErrorLogName); }

bool CleanUpErrorLog(const std::string& logFolder, ErrorSink& errors) {
    namespace fs = std::filesystem;
    Trap trap{"frmTallyvane.CleanUpErrorLog"};
    return Guarded(errors, trap, false, [&] {
        // An empty folder means there is nothing to clean up and counts as success.
        if (logFolder.empty()) return true;
        const fs::path folder(logFolder);
        const fs::path log = folder / kErrorLogName;
        trap.checkpoint = 5;
        if (fs::is_regular_file(log)) {
            // The path is recorded before the rename, so a failure names the file.
            trap.details = log.string();
            trap.checkpoint = 10;
            // Same folder, so the move is a rename that replaces the old copy whole.
            fs::rename(log, folder / kOldErrorLogName);
        }
        trap.checkpoint = 15;
        const fs::path earlier = folder / kEarlierErrorLogName;
        if (fs::is_regular_file(earlier)) {
            trap.details = earlier.string();
            trap.checkpoint = 20;
            fs::remove(earlier);
        }
        return true;
    });
}

}  // namespace tv
