#pragma once
// The request of one run: which dates, and the URL template with the dates
// filled in (the API key stays a marker until a request is sent). Built at
// the start of every run, from the command line of an unattended start or
// from the remembered window choices.

#include "app/CommandLine.h"
#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

// The window's choices as the settings remember them: the source (DlSource),
// latest or historical quotes (Today), complete list or one fund
// (CompleteList). Clears the command-line-only choice bYesterday.
void ApplyRememberedChoices(const Settings& settings, DownloadRequest& request);

// The six date parts from the remembered date box indexes
// (Settings::choices), as the date boxes would show them: years counted back
// from the latest selectable year (index 18), months and days from index 0,
// a negative index meaning the last entry, days kept within the month, both
// dates no later than the latest selectable date and the start no later
// than the end. With "Remember last download" off both dates are the latest
// selectable date. Needs the latest selectable date (FindLastTradingDay).
// Reports error 1006 and returns false when a part is 0.
bool DatesFromRememberedChoices(const Settings& settings, DownloadRequest& request, ErrorSink& errors);

// Builds the request at the start of a run: command-line pieces (while
// bCmdLine) or window dates, the last trading day, the URL template with
// the key marker, and for historical quotes the dates in the template and
// the day numbers lStartDate and lEndDate. False when the run must stop (bad dates,
// an error); errors go to errors.
bool PrepareRequestDates(const Settings& settings, const ProgramFolders& folders, DownloadRequest& request,
                         UserInterface& ui, ErrorSink& errors, long today, CommandLineEffects& effects);

}  // namespace tv
