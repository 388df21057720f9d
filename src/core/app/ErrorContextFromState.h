#pragma once
// Builds the error context from the program's state structs, for the
// unattended run and as a starting point for the main window (which may
// replace the choices with what its controls show).

#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "base/ErrorEntry.h"

namespace tv {

ErrorContext MakeErrorContext(const Settings& settings, const DownloadRequest& request, const ProgramFolders& folders);

}  // namespace tv
