#include "model/DownloadListCheck.h"

#include <vector>

#include "base/TextLines.h"
#include "base/LanguageLine.h"
#include "model/ListFiles.h"

namespace tv {
namespace {

// Every run of consecutive line ends becomes one line end. True when any run
// was longer than one, that is when the list held empty lines.
bool CollapseEmptyLines(std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool changed = false;
    bool lastWasLineEnd = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, kCrLf) == 0) {
            if (lastWasLineEnd) {
                changed = true;
            } else {
                out += kCrLf;
            }
            lastWasLineEnd = true;
            ++i;
            continue;
        }
        lastWasLineEnd = false;
        out += text[i];
    }
    text = std::move(out);
    return changed;
}

std::vector<std::string> SplitAtCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(kCrLf, start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + kCrLf.size();
    }
}

void ReplaceAll(std::string& text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
}

void RemoveAll(std::string& text, char unwanted) { std::erase(text, unwanted); }

// A line with exactly one comma: remove double quotes or, failing that,
// replace the first kind of forbidden character found by "-".
bool RepairForbiddenChars(std::string& line) {
    int index = 0;
    if (CheckForbiddenChars(line, index)) return false;
    if (index == 0) {
        RemoveAll(line, '"');
    } else {
        ReplaceAll(line, kForbiddenListChars[static_cast<std::size_t>(index - 1)], '-');
    }
    return true;
}

// A line with no comma or several: trailing commas go, and every comma after
// the first becomes ";" so the name keeps its parts.
bool RepairCommas(std::string& line) {
    bool changed = false;
    while (!line.empty() && line.back() == ',') {
        line.pop_back();
        changed = true;
    }
    const auto first = line.find(',');
    if (first != std::string::npos && line.find(',', first + 1) != std::string::npos) {
        for (std::size_t i = first + 1; i < line.size(); ++i)
            if (line[i] == ',') line[i] = ';';
        changed = true;
    }
    return changed;
}

}  // namespace

bool CountDelimters(std::string_view text, std::string_view delimiter, long& count, ErrorSink& errors) {
    Trap trap{"MainBas.CountDelimters"};
    return Guarded(errors, trap, false, [&] {
        count = 0;
        if (delimiter.empty()) return true;
        trap.checkpoint = 5;
        std::size_t position = text.find(delimiter);
        while (position != std::string_view::npos) {
            ++count;
            position = text.find(delimiter, position + 1);
        }
        return true;
    });
}

bool CheckForbiddenChars(std::string_view line, int& index) {
    if (line.find('"') != std::string_view::npos) {
        index = 0;
        return false;
    }
    for (std::size_t i = 0; i < kForbiddenListChars.size(); ++i) {
        if (line.find(kForbiddenListChars[i]) != std::string_view::npos) {
            index = static_cast<int>(i) + 1;
            return false;
        }
    }
    return true;
}

bool CheckDownloadList(std::string& text, const std::string& fileName, const Settings& settings,
                       const ProgramFolders& folders, UserInterface& ui, ErrorSink& errors) {
    Trap trap{"MainBas.CheckDownloadList"};
    return Guarded(errors, trap, false, [&] {
        if (text.empty() || fileName.empty()) return false;
        trap.checkpoint = 5;
        // Lists written by other tools may end their lines in LF or CR alone.
        std::string work = ToCrLf(text);
        bool repaired = CollapseEmptyLines(work);

        trap.checkpoint = 10;
        std::vector<std::string> lines = SplitAtCrLf(work);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            trap.details = "i=" + std::to_string(i);
            std::string& line = lines[i];
            long commas = 0;
            CountDelimters(line, ",", commas, errors);
            if (commas == 1) {
                repaired = RepairForbiddenChars(line) || repaired;
            } else {
                repaired = RepairCommas(line) || repaired;
            }
        }
        trap.details.clear();

        if (repaired) {
            trap.checkpoint = 15;
            work = JoinCrLf(lines);
            while (work.size() >= 2 && work.ends_with(kCrLf)) work.resize(work.size() - 2);
            text = work;
            WriteDownloadListText(folders, fileName, text, false, errors);
            trap.checkpoint = 20;
            if (settings.bShowNotif) {
                MessageOptions options;
                options.splitInTwoLines = true;
                ui.ShowMessage(LanguageLine(settings.language, TextId::ListRepaired), options);
            }
        } else {
            text = work;
        }
        return true;
    });
}

}  // namespace tv
