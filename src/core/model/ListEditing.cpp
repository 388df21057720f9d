/*
 * Carries out the list editor's changes on download list files. Each fund operation takes the
 * editor's current text and, when a check fails, gives it back unchanged through Refused.
 * Otherwise it builds the new text and hands it to Written, which reports done only after the file
 * was written. List texts keep CR LF between lines and none at the end, and the line-end helpers
 * here keep that shape. List-file operations check names with CheckListName and IsPlainFileName
 * before touching the folder.
 */
#include "model/ListEditing.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/TextFile.h"
#include "base/TextLines.h"
#include "base/UrlEncoding.h"
#include "i18n/OwnTexts.h"
#include "model/DownloadListCheck.h"
#include "model/FundSelector.h"
#include "base/LanguageLine.h"
#include "model/ListFiles.h"

namespace tv {
namespace {

std::string Line(const ListEditorContext& context, TextId id) { return LanguageLine(context.settings.language, id); }

std::string Own(const ListEditorContext& context, const char* id) { return OwnText(id, context.settings.language); }

std::string WithName(std::string text, std::string_view name) {
    ReplaceAllText(text, "%1", name);
    return text;
}

// done stays false and selectLine stays empty, so the caller keeps its list and selection.
FundEdit Refused(const std::string& listText, std::string message) {
    FundEdit edit;
    edit.listText = listText;
    edit.message = std::move(message);
    return edit;
}

// Only whole CR LF pairs are removed; a lone CR or LF at the end stays.
void DropLineEndsAtEnd(std::string& text) {
    while (text.ends_with(kCrLf)) text.resize(text.size() - kCrLf.size());
}

void DropLineEndsAtStart(std::string& text) {
    std::size_t start = 0;
    while (text.compare(start, kCrLf.size(), kCrLf) == 0) start += kCrLf.size();
    text.erase(0, start);
}

// Every run of line ends becomes one: blank lines go.
void CollapseEmptyLines(std::string& text) {
    const std::string twice = std::string(kCrLf) + std::string(kCrLf);
    std::size_t at = text.find(twice);
    while (at != std::string::npos) {
        // One line end of the pair goes and the search restarts at the same place, so
        // "a\r\n\r\n\r\nb" becomes "a\r\n\r\nb", then "a\r\nb". A single line end at the start or
        // end is left for the Drop helpers.
        text.erase(at, kCrLf.size());
        at = text.find(twice, at);
    }
}

// Always gives at least one element: an empty text gives one empty line, and a CR LF at the end
// gives an empty last line; a lone LF stays inside its line.
std::vector<std::string> SplitCrLf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(kCrLf, start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + kCrLf.size();
    }
}

// Writes the list text whole; the file then ends in one line end.
bool WriteList(const ListEditorContext& context, const std::string& fileName, const std::string& text) {
    return WriteDownloadListText(context.folders, fileName, text, false, context.errors);
}

// The fund edit after a successful write, or the refusal when the write failed.
FundEdit Written(const ListEditorContext& context, const std::string& fileName, const std::string& oldText,
                 std::string newText, std::string selectLine, TextId notice) {
    // On a failed write the text from before the change comes back with the refusal.
    if (!WriteList(context, fileName, newText)) return Refused(oldText, Own(context, "ListEditor.WriteFailed"));
    FundEdit edit;
    edit.done = true;
    edit.listText = std::move(newText);
    edit.selectLine = std::move(selectLine);
    // Without notifications, a successful edit has an empty message.
    if (context.settings.bShowNotif) edit.message = Line(context, notice);
    return edit;
}

// The code box's content is refused when it is empty or holds a comma.
std::string CodeRefusal(const ListEditorContext& context, std::string_view code) {
    // Only a code made entirely of blanks counts as empty; other codes are kept untrimmed.
    if (TrimBlanks(code).empty()) return Own(context, "ListEditor.EmptyCode");
    if (code.find(',') != std::string_view::npos) return Line(context, TextId::CommaInCode);
    return {};
}

std::string FundLine(std::string_view code, std::string_view name) {
    return std::string(code) + "," + std::string(name);
}

// The text of an added file, ready to append: any line ends made CR LF,
// blank lines dropped. Empty with a message when it cannot be added.
std::string CheckFile(const ListEditorContext& context, const std::string& path, std::string& message) {
    std::string raw;
    if (!ReadFileFromDisk(path, raw, context.errors) || raw.empty()) {
        message = Line(context, TextId::FileNotLoaded);
        return {};
    }
    std::string text = ToCrLf(raw);
    CollapseEmptyLines(text);
    DropLineEndsAtStart(text);
    DropLineEndsAtEnd(text);
    if (text.empty()) {
        message = Line(context, TextId::FileNotLoaded);
        return {};
    }
    const std::vector<std::string> lines = SplitCrLf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(',') == std::string::npos) {
            message =
                Line(context, TextId::CommaMissingOnLine) + std::to_string(i + 1) + Line(context, TextId::FileNotAdded);
            return {};
        }
    }
    return text;
}

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL count; bytes from 0x80 up, as in UTF-8 names, pass.
        if (byte < 0x20 || byte == 0x7f) return true;
    }
    return false;
}

bool ListFileExists(const ListEditorContext& context, const std::string& fileName) {
    std::error_code status;
    // The error_code form makes a folder that cannot be checked count as no file instead of
    // throwing.
    return std::filesystem::exists(std::filesystem::path(context.folders.sDownloadListPath) / fileName, status);
}

// Creates an empty file; never opens one that exists ("x": exclusive).
bool CreateEmptyFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) return false;
    return std::fclose(file) == 0;
}

}  // namespace

std::string LoadListForEditor(const ListEditorContext& context, const std::string& fileName, UserInterface& ui,
                              std::string& message) {
    message.clear();
    std::string text;
    // No list chosen: empty text and no message.
    if (fileName.empty()) return text;
    if (!ReadDownloadListText(context.folders, fileName, text, context.errors)) {
        message = Line(context, TextId::ListNotFound);
        return {};
    }
    text = ToCrLf(text);
    DropLineEndsAtEnd(text);
    if (!text.empty()) {
        CheckDownloadList(text, fileName, context.settings, context.folders, ui, context.errors);
        // Dropped again after the check, so the returned text has no line end at its end, whatever
        // the check left.
        DropLineEndsAtEnd(text);
    }
    return text;
}

FundEdit AddFund(const ListEditorContext& context, const std::string& fileName, const std::string& listText,
                 std::string_view code, std::string_view name) {
    if (std::string refusal = CodeRefusal(context, code); !refusal.empty()) return Refused(listText, refusal);
    const std::string line = FundLine(code, name);
    std::string newText = listText;
    // A line end goes only between lines: an empty list becomes just "AAPL,Apple", while "X,Y"
    // becomes "X,Y\r\nAAPL,Apple".
    if (!newText.empty()) newText += kCrLf;
    newText += line;
    return Written(context, fileName, listText, std::move(newText), line, TextId::FundAdded);
}

FundEdit ChangeFund(const ListEditorContext& context, const std::string& fileName, const std::string& listText,
                    std::string_view selectedLine, std::string_view code, std::string_view name) {
    if (selectedLine.empty()) return Refused(listText, Own(context, "ListEditor.NothingSelected"));
    if (std::string refusal = CodeRefusal(context, code); !refusal.empty()) return Refused(listText, refusal);
    std::vector<std::string> lines = SplitCrLf(listText);
    const std::string line = FundLine(code, name);
    // Only the first exactly equal line is replaced and its duplicates stay; a line differing in
    // case or blanks is not found.
    for (auto& existing : lines) {
        if (existing == selectedLine) {
            existing = line;
            return Written(context, fileName, listText, JoinCrLf(lines), line, TextId::FundChanged);
        }
    }
    return Refused(listText, Own(context, "ListEditor.FundNotFound"));
}

FundEdit DeleteFund(const ListEditorContext& context, const std::string& fileName, const std::string& listText,
                    std::string_view selectedLine, std::string_view code, std::string_view name) {
    if (selectedLine.empty()) return Refused(listText, Own(context, "ListEditor.NothingSelected"));
    // A selected line without a comma can be deleted whatever the boxes show; a line with a comma
    // must equal code, comma and name exactly, untrimmed.
    if (selectedLine.find(',') != std::string_view::npos && selectedLine != FundLine(code, name))
        return Refused(listText, Line(context, TextId::BoxesDifferFromFund));
    std::vector<std::string> lines = SplitCrLf(listText);
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (*it == selectedLine) {
            lines.erase(it);
            std::string newText = JoinCrLf(lines);
            // Blank lines the text already held, and line ends left at either end (as when the
            // first line was deleted before a blank one), are cleaned away; deleting the only line
            // writes an empty list.
            CollapseEmptyLines(newText);
            DropLineEndsAtEnd(newText);
            DropLineEndsAtStart(newText);
            return Written(context, fileName, listText, std::move(newText), {}, TextId::FundDeleted);
        }
    }
    return Refused(listText, Own(context, "ListEditor.FundNotFound"));
}

FundEdit AppendListFile(const ListEditorContext& context, const std::string& fileName, const std::string& path,
                        UserInterface& ui) {
    // The list as it is on disk now, so nothing written since the editor read it is lost.
    std::string current;
    // The result is not checked: the text is cleared first, so a list that cannot be read counts
    // as empty and the file's lines alone are written.
    ReadDownloadListText(context.folders, fileName, current, context.errors);
    current = ToCrLf(current);
    DropLineEndsAtEnd(current);

    std::string message;
    const std::string added = CheckFile(context, path, message);
    if (added.empty()) return Refused(current, message);

    std::string combined = current;
    if (!combined.empty()) combined += kCrLf;
    combined += added;
    if (!WriteList(context, fileName, combined)) return Refused(current, Line(context, TextId::AddingFileFailed));

    // The check runs only after a successful write, on the combined text, and line ends at the end
    // are then dropped again.
    CheckDownloadList(combined, fileName, context.settings, context.folders, ui, context.errors);
    DropLineEndsAtEnd(combined);
    FundEdit edit;
    edit.done = true;
    edit.listText = std::move(combined);
    if (context.settings.bShowNotif) edit.message = Line(context, TextId::FileAdded);
    return edit;
}

std::string ListFileNameFromChosen(std::string_view chosen) {
    const auto slash = chosen.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? chosen : chosen.substr(slash + 1));
    if (name.ends_with(kListSuffix)) return name;
    // A short extension of letters and digits (".csv", ".txt") goes.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0 && name.size() - dot <= 5) {
        bool extension = dot + 1 < name.size();
        for (std::size_t i = dot + 1; i < name.size(); ++i)
            extension = extension && std::isalnum(static_cast<unsigned char>(name[i]));
        if (extension) name.resize(dot);
    }
    // Every result ends in "List.csv", which CreateList relies on when it cuts the list name.
    if (name.ends_with(" List")) return name + ".csv";
    return name + std::string(kListFileEnding);
}

std::string CheckListName(std::string_view listName, std::string_view language) {
    const auto refused = [&](const char* id) { return OwnText(id, language); };
    if (TrimBlanks(listName).empty()) return refused("ListEditor.EmptyListName");
    // front() cannot see an empty text here, as a non-blank name is not empty; leading and
    // trailing blanks are otherwise allowed.
    if (listName.front() == '.' || listName.find("..") != std::string_view::npos ||
        listName.find_first_of("/\\,<>:\"|?*") != std::string_view::npos || HasControlCharacter(listName))
        return refused("ListEditor.BadListName");
    return {};
}

ListFileEdit CreateList(const ListEditorContext& context, std::string_view chosen) {
    ListFileEdit edit;
    const std::string fileName = ListFileNameFromChosen(chosen);
    // A name ending in "List.csv" without the space, such as "TechList.csv", loses its last eight
    // characters and gives "Tech"; an empty choice gives " List.csv", an empty list name, refused
    // as empty.
    const std::string listName =
        fileName.ends_with(kListFileEnding) ? ListNameOf(fileName) : fileName.substr(0, fileName.size() - 8);
    edit.message = CheckListName(listName, context.settings.language);
    if (!edit.message.empty()) return edit;
    // This check gives the named message; the exclusive create below still refuses a file that
    // appears in between.
    if (ListFileExists(context, fileName)) {
        edit.message = WithName(Own(context, "ListEditor.ListExists"), fileName);
        return edit;
    }
    if (!CreateEmptyFile(context.folders.sDownloadListPath + fileName)) {
        // Made by someone else in between, or the folder is not writable.
        edit.message = ListFileExists(context, fileName) ? WithName(Own(context, "ListEditor.ListExists"), fileName)
                                                         : Own(context, "ListEditor.CreateFailed");
        return edit;
    }
    edit.done = true;
    edit.fileName = fileName;
    return edit;
}

ListFileEdit RenameList(const ListEditorContext& context, const std::string& fileName, std::string_view newName) {
    ListFileEdit edit;
    if (TrimBlanks(newName).empty()) return edit;
    edit.message = CheckListName(newName, context.settings.language);
    if (!edit.message.empty()) return edit;
    const std::string newFileName = std::string(newName) + std::string(kListFileEnding);
    // Renaming to the current name does nothing and says nothing.
    if (newFileName == fileName) return edit;
    // Only the old name needs the plain-name check: the new one passed CheckListName, which
    // forbids separators.
    if (!IsPlainFileName(fileName) || !ListFileExists(context, fileName)) {
        edit.message = Line(context, TextId::ListNotFound);
        return edit;
    }
    if (ListFileExists(context, newFileName)) {
        edit.message = WithName(Own(context, "ListEditor.ListExists"), newFileName);
        return edit;
    }
    std::error_code status;
    // The error_code form turns a failed rename into a message instead of an exception.
    std::filesystem::rename(std::filesystem::path(context.folders.sDownloadListPath) / fileName,
                            std::filesystem::path(context.folders.sDownloadListPath) / newFileName, status);
    if (status) {
        edit.message = Own(context, "ListEditor.RenameFailed");
        return edit;
    }
    edit.done = true;
    edit.fileName = newFileName;
    return edit;
}

ListFileEdit DeleteList(const ListEditorContext& context, const std::string& fileName) {
    ListFileEdit edit;
    std::error_code status;
    // The name is checked before remove, so no path is removed; remove gives false both for a
    // missing file and on error, and both are told as ListNotFound.
    if (!IsPlainFileName(fileName) ||
        !std::filesystem::remove(std::filesystem::path(context.folders.sDownloadListPath) / fileName, status)) {
        edit.message = Line(context, TextId::ListNotFound);
        return edit;
    }
    edit.done = true;
    edit.fileName = fileName;
    return edit;
}

bool ListHasCode(std::string_view listText, std::string_view code) {
    // Both sides are trimmed and ASCII-uppercased, so " aapl " matches a line starting "AAPL ,"; a
    // blank code never matches.
    const std::string wanted = UpperAscii(TrimBlanks(code));
    if (wanted.empty()) return false;
    for (const std::string& line : SplitLines(listText))
        if (UpperAscii(TrimBlanks(FundCode(line))) == wanted) return true;
    return false;
}

char FundBoxCharacter(char typed) { return typed == ',' || typed == ';' ? '.' : typed; }

}  // namespace tv
