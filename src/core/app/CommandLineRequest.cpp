/*
 * Turns the program's arguments into one outcome for the start-up. ParseCommandLineRequest joins
 * and splits them through TakeCommandLine. If any piece is an information piece, only those pieces
 * are applied, to a copy of the request. Otherwise it refuses bad pieces, checks that the line is
 * complete, applies the remembered choices and then the pieces through PrepareRequestDates, and
 * last requires an offered source. Every path other than UnattendedRun leaves request.bCmdLine
 * false, so the caller downloads nothing.
 */
#include "app/CommandLineRequest.h"

#include "app/CommandLine.h"
#include "app/TradingDayRequest.h"
#include "download/ServiceProfiles.h"
#include "base/LanguageLine.h"

namespace tv {
namespace {

bool IsInformationKeyword(const std::string& keyword) {
    return keyword == "mkl" || keyword == "help" || keyword == "?";
}

// Clears bCmdLine so no unattended run follows, and carries the reason; parameterFilePath stays
// empty.
CommandLineOutcome Invalid(DownloadRequest& request, std::string text) {
    request.bCmdLine = false;
    return CommandLineOutcome{CommandLineOutcomeKind::Invalid, std::move(text), {}};
}

// Runs only the information pieces (/mkl, /help, /?), in their order.
CommandLineOutcome AnswerInformationRequest(const Settings& settings, const ProgramFolders& folders,
                                            DownloadRequest& request, UserInterface& ui, ErrorSink& errors) {
    // A copy holding only the information pieces, so that /src, /lst or dates on the same line
    // never touch the caller's request; only bHelpShown is carried back.
    DownloadRequest information = request;
    information.aCmdParts.clear();
    for (const auto& part : request.aCmdParts)
        if (IsInformationKeyword(ParseCommandPiece(part).keyword)) information.aCmdParts.push_back(part);
    CommandLineEffects effects;
    // The returned flag is not used; the effects alone decide the outcome below.
    ApplyCommandLineParts(settings, folders, information, ui, errors, effects);
    request.bCmdLine = false;
    request.bHelpShown = information.bHelpShown;

    CommandLineOutcome outcome;
    outcome.parameterFilePath = effects.parameterFilePath;
    // Help outranks the parameter file when both were asked; when neither was shown or written,
    // the last branch reports the parameter file as not written.
    if (effects.helpShown) {
        outcome.kind = CommandLineOutcomeKind::Help;
        outcome.text = effects.helpText;
    } else if (effects.parameterFileWritten) {
        outcome.kind = CommandLineOutcomeKind::ParameterFile;
        outcome.text = LanguageLine(settings.language, TextId::ParametersWritten);
    } else {
        outcome.kind = CommandLineOutcomeKind::Invalid;
        outcome.text = "The parameter file Parameters.txt could not be written; see the error log.";
    }
    return outcome;
}

}  // namespace

CommandLineOutcome ParseCommandLineRequest(const std::vector<std::string>& args, const Settings& settings,
                                           const ProgramFolders& folders, DownloadRequest& request, UserInterface& ui,
                                           ErrorSink& errors, const TodayClock& clock) {
    const std::string commandLine = JoinCommandLine(args);
    TakeCommandLine(commandLine, request, errors);
    // A line of one character or none, or one without "/" pieces, gives the default NoCommandLine
    // outcome.
    if (commandLine.size() <= 1 || request.aCmdParts.empty()) {
        request.bCmdLine = false;
        return {};
    }
    // Help and the parameter file are answered whatever else the line holds.
    bool informationAsked = false;
    // Every piece is scanned, so "/src,x /help" answers the help without validating /src.
    for (const auto& part : request.aCmdParts)
        informationAsked = informationAsked || IsInformationKeyword(ParseCommandPiece(part).keyword);
    if (informationAsked) return AnswerInformationRequest(settings, folders, request, ui, errors);

    // Refused pieces are reported before completeness, so an unknown source code is named rather
    // than reported as a missing source.
    if (const auto refused = FindRefusedPiece(request.aCmdParts)) return Invalid(request, *refused);
    const CommandLineFindings findings = ExamineCommandLine(request.aCmdParts);
    // bCmdLine was set by the validity test inside TakeCommandLine.
    if (!request.bCmdLine) return Invalid(request, ExplainIncompleteCommandLine(findings));

    ApplyRememberedChoices(settings, request);
    // An empty clock falls back to the local date.
    const long today = clock ? clock() : LocalToday();
    CommandLineEffects effects;
    if (!PrepareRequestDates(settings, folders, request, ui, errors, today, effects))
        return Invalid(request, "The download request could not be built; see the error log. Nothing is downloaded.");
    // Applying the pieces can itself end the run, for a /lst name that is no list, and leaves the
    // reason in effects.refusal.
    if (!request.bCmdLine) {
        return Invalid(request, effects.refusal.empty() ? ExplainIncompleteCommandLine(findings)
                                                        : effects.refusal + " Nothing is downloaded.");
    }
    if (OfferedProfileOf(request.source) == nullptr)
        return Invalid(request, "No download source is selected; give one with /src. Nothing is downloaded.");
    return CommandLineOutcome{CommandLineOutcomeKind::UnattendedRun, {}, {}};
}

}  // namespace tv
