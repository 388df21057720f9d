#pragma once
// The exit codes of an unattended run, so that a scheduled caller can tell
// a complete run from one that ended early.

#include "app/RunDownload.h"

namespace tv::cli {

inline constexpr int kExitFilesWritten = 0;      // complete: every file written
inline constexpr int kExitNothingConverted = 1;  // nothing downloaded or converted
inline constexpr int kExitInvalidCommandLine = 2;
inline constexpr int kExitEndedEarly = 3;         // stopped, disk full, allowance used up, files not written
inline constexpr int kExitStorageFolderBusy = 4;  // another run kept writing to the storage folder: nothing done
inline constexpr int kExitReportNotWritten = 5;   // the run report asked for could not be written

// Funds the service had no quotes for leave a complete run complete: they
// are in the missing-quote log.
int ExitCodeOf(const RunResult& result);

}  // namespace tv::cli
