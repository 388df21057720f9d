#include "app/CommandLine.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/DayNumber.h"
#include "base/HelpText.h"
#include "app/ParameterFile.h"
#include "base/TextLines.h"
#include "download/ServiceProfiles.h"
#include "download/services/Registry.h"
#include "model/DownloadListCheck.h"
#include "model/FundSelector.h"
#include "model/ListFiles.h"

namespace tv {
namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

long CountChar(std::string_view text, char wanted) {
    long count = 0;
    for (const char c : text)
        if (c == wanted) ++count;
    return count;
}

// Outside text quoted in a message: control characters dropped, length bounded.
std::string Quoted(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        if (out.size() >= 60) {
            out += "...";
            break;
        }
        out += c;
    }
    return out;
}

void SplitIsoDate(std::string_view date, std::string& year, std::string& month, std::string& day) {
    year = std::string(date.substr(0, 4));
    month = std::string(date.substr(5, 2));
    day = std::string(date.substr(8, 2));
}

std::string FirstArgument(const CommandPiece& piece) {
    return piece.arguments.empty() ? std::string() : piece.arguments.front();
}

void ApplyList(const CommandPiece& piece, const Settings& settings, const ProgramFolders& folders,
               DownloadRequest& request, UserInterface& ui, ErrorSink& errors, CommandLineEffects& effects) {
    request.bList = true;
    request.skipReadingList = true;
    if (piece.hasComma) request.sDList = FirstArgument(piece);
    const auto names = FillDownloadListNames(settings, folders, ui, errors);
    for (const auto& fileName : names) {
        if (ListNameOf(fileName) != request.sDList) continue;
        std::string text;
        if (!ReadDownloadListText(folders, fileName, text, errors)) {
            // A pipe, a folder, a device: say so, rather than download nothing.
            request.bCmdLine = false;
            effects.refusal = ListNotReadableMessage(folders, fileName, settings.language);
            return;
        }
        CheckDownloadList(text, fileName, settings, folders, ui, errors);
        request.listText = text;
        FillFundSelector(request);
        return;
    }
    request.bCmdLine = false;
    effects.refusal = fmt::format("The download list \"{}{}\" is not found in {}.", Quoted(request.sDList),
                                  kListFileEnding, folders.sDownloadListPath);
}

void ApplyFund(const CommandPiece& piece, DownloadRequest& request, CommandLineEffects& effects) {
    request.bList = false;
    if (piece.commas >= 2 && piece.arguments.size() >= 2) {
        request.sFund = UpperAscii(piece.arguments[0] + "," + piece.arguments[1]);
        if (request.listText.empty()) request.listText = request.sFund;
        // Applied again at every run of the same start: the fund is added once.
        const auto& items = request.fundSelectorItems;
        if (std::find(items.begin(), items.end(), request.sFund) == items.end())
            AddToFundSelector(request, request.sFund);
    }
    const std::string code = UpperAscii(FirstArgument(piece));
    if (!code.empty()) {
        const auto& items = request.fundSelectorItems;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (UpperAscii(FundCode(items[i])) == code) {
                request.fundSelectorIndex = static_cast<long>(i);
                return;
            }
        }
    }
    request.bCmdLine = false;
    effects.refusal = code.empty()
                          ? std::string("The fund is missing: give it as /fnd,code,name.")
                          : fmt::format("The fund \"{}\" is in no fund line; give it as /fnd,code,name.", Quoted(code));
}

// "src,<code>" appears in the piece for an offered service.
bool NamesOfferedSource(std::string_view piece) {
    for (const Service* service : RegisteredServices())
        if (Contains(piece, fmt::format("src,{}", service->profile.commandLineCode))) return true;
    return false;
}

// "/src,a, /src,b ... or /src,e": the codes of the offered services.
std::string OfferedSourceCodes() {
    const auto services = RegisteredServices();
    std::string text;
    for (std::size_t i = 0; i < services.size(); ++i) {
        if (i > 0) text += i + 1 == services.size() ? " or " : ", ";
        text += fmt::format("/src,{}", services[i]->profile.commandLineCode);
    }
    return text;
}

}  // namespace

std::string JoinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) line += ' ';
        line += args[i];
    }
    return line;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> parts;
    auto slash = commandLine.find('/');
    while (slash != std::string_view::npos) {
        const auto next = commandLine.find('/', slash + 1);
        const auto end = next == std::string_view::npos ? commandLine.size() : next;
        parts.emplace_back(commandLine.substr(slash + 1, end - slash - 1));
        slash = next;
    }
    return parts;
}

CommandPiece ParseCommandPiece(std::string_view piece) {
    CommandPiece parsed;
    parsed.commas = CountChar(piece, ',');
    parsed.dashes = CountChar(piece, '-');
    const auto comma = piece.find(',');
    parsed.keyword = LowerAscii(TrimBlanks(piece.substr(0, comma)));
    if (comma == std::string_view::npos) return parsed;
    parsed.hasComma = true;
    std::string_view rest = piece.substr(comma + 1);
    while (true) {
        const auto next = rest.find(',');
        parsed.arguments.emplace_back(TrimBlanks(rest.substr(0, next)));
        if (next == std::string_view::npos) break;
        rest = rest.substr(next + 1);
    }
    return parsed;
}

CommandLineFindings ExamineCommandLine(const std::vector<std::string>& aCmdParts) {
    CommandLineFindings found;
    for (const auto& part : aCmdParts) {
        const std::string piece = LowerAscii(part);
        if (Contains(piece, "lst,") || Contains(piece, "fnd,")) {
            found.target = true;
        } else if (NamesOfferedSource(piece)) {
            found.source = true;
        } else if (Contains(piece, "td") || Contains(piece, "yst")) {
            found.day = true;
        } else if (Contains(piece, "date1,")) {
            found.firstDate = true;
        } else if (Contains(piece, "date2,")) {
            found.lastDate = true;
        } else {
            const auto trimmed = TrimBlanks(piece);
            if (trimmed == "mkl" || trimmed == "help" || trimmed == "?") found.information = true;
        }
    }
    return found;
}

bool ValidateCommandLine(std::string_view commandLine, ErrorSink& errors) {
    Trap trap{"frmTallyvane.ValidateCommandLine"};
    return Guarded(errors, trap, false, [&] {
        if (commandLine.size() <= 1) return false;
        const auto found = ExamineCommandLine(SplitCommandLine(commandLine));
        return found.information ||
               (found.source && found.target && (found.day || (found.firstDate && found.lastDate)));
    });
}

void TakeCommandLine(std::string_view commandLine, DownloadRequest& request, ErrorSink& errors) {
    request.aCmdParts = SplitCommandLine(commandLine);
    request.bCmdLine = ValidateCommandLine(commandLine, errors);
}

std::optional<std::string> FindRefusedPiece(const std::vector<std::string>& aCmdParts) {
    for (const auto& part : aCmdParts) {
        const CommandPiece piece = ParseCommandPiece(part);
        if (piece.keyword == "src") {
            const ServiceProfile* info = FindProfileByCommandLineCode(FirstArgument(piece));
            if (info == nullptr)
                return fmt::format("\"/{}\" names no download source. Choose {}. Nothing is downloaded.",
                                   Quoted(TrimBlanks(part)), OfferedSourceCodes());
            if (!info->offered)
                return fmt::format(
                    "The download source {} (/src,{}) is not available in Tallyvane. Choose {}. Nothing is downloaded.",
                    info->displayName, info->commandLineCode, OfferedSourceCodes());
        } else if (piece.keyword == "date1" || piece.keyword == "date2") {
            if (!ParseIsoDate(FirstArgument(piece)))
                return fmt::format(
                    "\"/{}\" does not give a real date written as yyyy-mm-dd (for example /{},2019-01-21). "
                    "Nothing is downloaded.",
                    Quoted(TrimBlanks(part)), piece.keyword);
        }
    }
    return std::nullopt;
}

std::string ExplainIncompleteCommandLine(const CommandLineFindings& found) {
    std::vector<std::string> missing;
    if (!found.source) missing.push_back(fmt::format("a source ({})", OfferedSourceCodes()));
    if (!found.target) missing.emplace_back("a list (/lst,name) or a fund (/fnd,code,name)");
    if (!found.day && !(found.firstDate && found.lastDate))
        missing.emplace_back("/yst, /td, or both /date1,yyyy-mm-dd and /date2,yyyy-mm-dd");
    std::string text = "The command line does not form an unattended download; it lacks ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i) text += i + 1 == missing.size() ? " and " : ", ";
        text += missing[i];
    }
    text += ". Nothing is downloaded. Type /help for the parameters.";
    return text;
}

bool SelectSourceByCode(std::string_view code, DownloadRequest& request) {
    const ServiceProfile* info = FindProfileByCommandLineCode(code);
    if (info == nullptr || !info->offered) return false;
    request.source = info->source;
    return true;
}

bool ApplyCommandLineParts(const Settings& settings, const ProgramFolders& folders, DownloadRequest& request,
                           UserInterface& ui, ErrorSink& errors, CommandLineEffects& effects) {
    Trap trap{"frmTallyvane.CalcCmdParms"};
    return Guarded(errors, trap, false, [&] {
        for (std::size_t i = 0; i < request.aCmdParts.size(); ++i) {
            trap.checkpoint = 5;
            trap.details = "i=" + std::to_string(i);
            const CommandPiece piece = ParseCommandPiece(request.aCmdParts[i]);
            const std::string& keyword = piece.keyword;
            if (keyword == "src") {
                SelectSourceByCode(FirstArgument(piece), request);
            } else if (keyword == "td") {
                request.latestQuotes = true;
                request.historical = false;
                request.bYesterday = false;
            } else if (keyword == "yst") {
                request.latestQuotes = false;
                request.historical = true;
                request.bYesterday = true;
            } else if (keyword == "date1" || keyword == "date2") {
                const std::string date = FirstArgument(piece);
                if (piece.dashes < 2 || !ParseIsoDate(date)) continue;  // refused before it got here
                if (keyword == "date1") {
                    SplitIsoDate(date, request.sStartYear, request.sStartMonth, request.sStartDay);
                } else {
                    SplitIsoDate(date, request.sEndYear, request.sEndMonth, request.sEndDay);
                }
            } else if (keyword == "lst") {
                trap.checkpoint = 10;
                ApplyList(piece, settings, folders, request, ui, errors, effects);
            } else if (keyword == "fnd") {
                trap.checkpoint = 15;
                ApplyFund(piece, request, effects);
            } else if (keyword == "mkl") {
                trap.checkpoint = 20;
                FillDownloadListNames(settings, folders, ui, errors);  // an empty folder gets the default list first
                effects.parameterFileWritten = WriteParameterFile(settings, folders, errors, effects.parameterFilePath);
                request.bCmdLine = false;
            } else if (keyword == "help" || keyword == "?") {
                trap.checkpoint = 25;
                effects.helpText = HelpTextForDisplay(settings.language);
                effects.helpShown = true;
                request.bHelpShown = true;
                request.bCmdLine = false;
            }
        }
        return true;
    });
}

}  // namespace tv
