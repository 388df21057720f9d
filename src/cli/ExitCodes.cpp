#include "cli/ExitCodes.h"

namespace tv::cli {

int ExitCodeOf(const RunResult& result) {
    if (result.storageFolderBusy) return kExitStorageFolderBusy;
    if (result.cancelled) return kExitNothingConverted;
    if (result.endedEarly || result.filesNotWritten > 0) return kExitEndedEarly;
    return result.converted ? kExitFilesWritten : kExitNothingConverted;
}

}  // namespace tv::cli
