#pragma once
// What the program's start makes of its command line: nothing asked, help,
// the parameter file, a complete unattended download request, or a command
// line that cannot run (with the reason). The front end shows the texts.

#include <string>
#include <vector>

#include "base/DayNumber.h"
#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

enum class CommandLineOutcomeKind {
    NoCommandLine,  // no "/" pieces: start as usual
    Help,           // /help or /?: text is the help text to show
    ParameterFile,  // /mkl: parameterFilePath was written, text is the message to show
    UnattendedRun,  // the request is complete: dates, templates, list or fund
    Invalid,        // "/" pieces that cannot run: text says why; nothing is to be downloaded
};

struct CommandLineOutcome {
    CommandLineOutcomeKind kind = CommandLineOutcomeKind::NoCommandLine;
    std::string text;
    std::string parameterFilePath;
};

// Reads the program's arguments (without the program itself): joins them
// with blanks, splits at "/", validates, refuses unavailable sources and
// dates that are not real yyyy-mm-dd dates, and for an unattended run
// applies the remembered window choices and then the pieces (PrepareRequestDates), so
// that the request is ready for the run (RunDownload). The
// clock gives "today" (LocalClock() in the program).
CommandLineOutcome ParseCommandLineRequest(const std::vector<std::string>& args, const Settings& settings,
                                           const ProgramFolders& folders, DownloadRequest& request, UserInterface& ui,
                                           ErrorSink& errors, const TodayClock& clock);

}  // namespace tv
