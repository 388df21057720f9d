#pragma once
// The command line of an unattended run. The whole command line is one text
// (the arguments joined with blanks), split at every "/"; the text before
// the first "/" is ignored. Each piece is a keyword, then comma-separated
// arguments: /src,code  /td  /yst  /date1,yyyy-mm-dd  /date2,yyyy-mm-dd
// /lst,list name  /fnd,code,name  /mkl  /help  /?

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DownloadRequest.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

struct CommandPiece {
    std::string keyword;                 // before the first comma, trimmed, lower case
    std::vector<std::string> arguments;  // after it, split at commas, each trimmed
    bool hasComma = false;
    long commas = 0;
    long dashes = 0;
};

// The arguments of the program (without the program itself) joined with blanks.
std::string JoinCommandLine(const std::vector<std::string>& args);

// The pieces after each "/" (aCmdParts), untrimmed.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

CommandPiece ParseCommandPiece(std::string_view piece);

// What the pieces give, by the validity test's substring tests on each
// lower-cased piece (the first test that matches counts).
struct CommandLineFindings {
    bool target = false;       // "lst," or "fnd,"
    bool source = false;       // "src,<code>" of an offered service
    bool day = false;          // "td" or "yst"
    bool firstDate = false;    // "date1,"
    bool lastDate = false;     // "date2,"
    bool information = false;  // the piece is "mkl", "help" or "?"
};
CommandLineFindings ExamineCommandLine(const std::vector<std::string>& aCmdParts);

// True when the command line asks for information (/mkl, /help, /?) or for
// an unattended download: a source and a target, and a day (/td, /yst) or
// both dates. A command line of one character or none is not examined.
bool ValidateCommandLine(std::string_view commandLine, ErrorSink& errors);

// Splits the command line into aCmdParts and sets bCmdLine by the validity test.
void TakeCommandLine(std::string_view commandLine, DownloadRequest& request, ErrorSink& errors);

// A message for the first piece that must not run: a source code that names
// no source or a known source that is not offered, or a date that
// is not a real date written as yyyy-mm-dd. Nothing when every piece may run.
std::optional<std::string> FindRefusedPiece(const std::vector<std::string>& aCmdParts);

// Why a command line with "/" pieces does not form an unattended run.
std::string ExplainIncompleteCommandLine(const CommandLineFindings& findings);

// Selects the source by its command-line code (trimmed, any case). Codes of
// sources that are not available and unknown codes change nothing; false then.
bool SelectSourceByCode(std::string_view code, DownloadRequest& request);

// What applying the pieces did besides changing the request.
struct CommandLineEffects {
    bool helpShown = false;
    std::string helpText;  // the help as shown
    bool parameterFileWritten = false;
    std::string parameterFilePath;
    std::string refusal;  // why the unattended run cannot go on
};

// Applies the pieces in order to the request (at the start of every run of
// an unattended start): source, latest or last trading day, dates, list or
// fund, parameter file, help. A /lst name that is no list, or a /fnd code
// that is in no fund line, ends the unattended run (bCmdLine false) with a
// refusal. /mkl and /help also end it.
bool ApplyCommandLineParts(const Settings& settings, const ProgramFolders& folders, DownloadRequest& request,
                           UserInterface& ui, ErrorSink& errors, CommandLineEffects& effects);

}  // namespace tv
