/*
 * Turns converted quote text into the user's output files. Convert2TaFiles reads and converts the
 * download, and WriteFromStandardText splits the result at piece markers and hands it to one of
 * three writers: one file per stock, all in one file, or one file per date (a single fund's file
 * when no list was requested). Every file goes through Write or WriteInParts, which note in the
 * optional report whether it was written, failed or kept. A full disk or an unwritable folder sets
 * the report's stop, after which the loops count the files still to come as not written and end.
 * Appending merges an existing file with the new lines, keeps one line per date and sorts. Each
 * public function runs its body through Guarded with a Trap whose checkpoint and details are moved
 * on as its steps pass.
 */
#include "convert/OutputFiles.h"
#include "base/LargeText.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "base/TextFile.h"
#include "base/TextLines.h"
#include "convert/Dates.h"
#include "convert/Normalise.h"
#include "convert/OutputLayout.h"
#include "convert/OutputLines.h"
#include "convert/Sorting.h"
#include "convert/TextScan.h"
#include "convert/TextSteps.h"
#include "i18n/Language.h"

namespace tv {
namespace {

// RemoveDoubles updates progress and checks the stop flag only on every fifth line (i = 0, 5, 10,
// …).
constexpr long kEventEvery = 5;

// Without a stop flag in the context, nothing counts as pressed.
bool StopPressed(const OutputFilesContext& context) { return context.bStop != nullptr && context.bStop->load(); }

// Looks the line up in the table of the language chosen in the settings.
std::string LanguageLine(const OutputFilesContext& context, TextId id) {
    return LanguageTable(context.settings.language).Line(id);
}

// True once a full disk or a folder that cannot be written has ended the
// writing: every further file would fail the same way.
bool WritingStopped(const OutputFilesContext& context) {
    // Without a report this stays false, so the loops then never end early for a full disk.
    return context.report != nullptr && context.report->stoppedBy != OutputFilesReport::Stop::None;
}

// Notes in the report how writing one output file went.
void NoteWrite(const std::string& path, bool ok, WriteFailure failure, const OutputFilesContext& context) {
    // Nothing is noted when the context carries no report.
    if (OutputFilesReport* report = context.report) {
        if (ok) {
            ++report->written;
            report->writtenFiles.push_back(path);
        } else {
            ++report->notWritten;
            report->failedFiles.push_back(path);
            // A file kept because it already existed is listed both as failed and as kept.
            if (failure == WriteFailure::Exists) report->keptFiles.push_back(path);
            // Setting stoppedBy here is what WritingStopped later reads to end the loops over the
            // remaining files.
            if (failure == WriteFailure::NoSpace) report->stoppedBy = OutputFilesReport::Stop::DiskFull;
            if (failure == WriteFailure::NotAllowed) report->stoppedBy = OutputFilesReport::Stop::NotWritable;
        }
    }
}

// The options point at the caller's failure variable, so they are only usable while that variable
// lives; the writer reports its failure kind through it.
WriteOptions OutputWriteOptions(const OutputFilesContext& context, WriteFailure& failure) {
    WriteOptions options;
    options.failure = &failure;
    options.keepExisting = !context.settings.bOverWriteFiles;  // even one that appeared meanwhile
    return options;
}

// Writes one output file and notes in the report how it went.
bool Write(const std::string& path, std::string_view text, const OutputFilesContext& context) {
    // Stays None when the write succeeds.
    WriteFailure failure = WriteFailure::None;
    const bool ok = WriteTextFile(path, WriteMode::Output, text, context.errors, OutputWriteOptions(context, failure));
    // The written callback sees only files that were actually written, with the text as handed to
    // the writer.
    if (ok && context.written) context.written(path, text);
    NoteWrite(path, ok, failure, context);
    return ok;
}

// The same for a text handed over in parts.
bool WriteInParts(const std::string& path, const std::function<void(const TextPartWriter&)>& write,
                  const OutputFilesContext& context) {
    // Unlike Write, no written callback is called for a text written in parts.
    WriteFailure failure = WriteFailure::None;
    const bool ok = WriteTextFileInParts(path, write, context.errors, OutputWriteOptions(context, failure));
    NoteWrite(path, ok, failure, context);
    return ok;
}

// After a stop: the files that were still to come count as not written.
void CountNotWritten(const OutputFilesContext& context, std::size_t files) {
    // Adds to the count only when a report is kept; the files themselves are not listed.
    if (context.report != nullptr) context.report->notWritten += files;
}

// The output folder, refused (and noted) when files cannot be made in it.
bool OutputFolder(const OutputFilesContext& context, std::string& folder) {
    // When the subfolder cannot be had, nothing is noted in the report.
    if (!StorageSubfolder(context, folder)) return false;
    // The folder is recorded even when it then proves unwritable, so the report can name it.
    if (context.report != nullptr) context.report->folder = folder;
    if (FolderIsWritable(folder)) return true;
    if (context.report != nullptr) context.report->stoppedBy = OutputFilesReport::Stop::NotWritable;
    return false;
}

// Drops only whole CR LF pairs from the start: "\r\n\r\nA" becomes "A", while a lone "\n" or "\r"
// stops the removal.
void RemoveLeadingCrLf(std::string& text) {
    std::size_t n = 0;
    while (n + 1 < text.size() && text[n] == '\r' && text[n + 1] == '\n') n += 2;
    text.erase(0, n);
}

// substr clamps the length, so a text shorter than head just compares unequal.
bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }
bool EndsWith(std::string_view text, std::string_view tail) {
    // The size check comes first because substr with a start past the end would throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void AddHeaderWhenWanted(std::string& text, const Settings& settings) {
    // The header is added only when its text appears nowhere in the text, and then at the very
    // start with a CR LF after it.
    if (settings.bAddHeader && text.find(settings.strHeaderText) == std::string::npos)
        text.insert(0, settings.strHeaderText + "\r\n");
}

// The column of a field (standard index) in the settings' output layout, or
// -1 (also when the layout cannot be read).
long ColumnOfField(const Settings& settings, int standardIndex) {
    // The layout is read anew on every call.
    const LayoutReading reading = ReadQuoteFileLayout(settings);
    return reading.layout ? reading.layout->ColumnOf(standardIndex) : -1;
}

// The typed dates of the pieces when they are piece for piece those of the
// text split into pieces; nullptr otherwise.
const std::vector<PieceDates>* MatchingDates(const std::vector<PieceDates>* dates, std::size_t pieces) {
    // A count that differs from the number of pieces drops the dates, so the caller falls back to
    // reading the shown dates.
    return dates != nullptr && dates->size() == pieces ? dates : nullptr;
}

}  // namespace

// Only date formats with a "MMM" group and a separator take the hand-made path. For "DD-MMM-YY"
// and "7-Mar-24": the day is padded to "07", the month stays "Mar", and LeadingNumber("24") is 24,
// below 80, so the year is "2024"; the result is "2024-Mar-07". A two-digit year of 80 or more
// becomes "19…".
std::string FileDateOfShownDate(const std::string& shownDate, const Settings& settings, ErrorSink& errors) {
    const auto layout = ParseDateLayout(settings.strOutputDateFormat);
    const bool monthName =
        layout && std::find(layout->groups.begin(), layout->groups.end(), "MMM") != layout->groups.end();
    if (monthName && layout->separator != 0) {
        std::vector<std::string_view> parts;
        SplitFields(shownDate, layout->separator, parts);
        if (parts.size() == 3) {
            std::string year, month, day;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::string& group = layout->groups[k];
                const std::string part(TrimBlanks(parts[k]));
                // Groups other than these four are not taken, so a format with, say, "MM" leaves a
                // part empty and falls through to ConvertDate.
                if (group == "MMM")
                    month = part;
                else if (group == "DD")
                    day = part.size() == 1 ? "0" + part : part;
                else if (group == "YYYY")
                    year = part;
                else if (group == "YY")
                    year = (LeadingNumber(part) < 80 ? "20" : "19") + part;
            }
            // All three parts are needed; otherwise the general conversion below is used.
            if (!year.empty() && !month.empty() && !day.empty()) return year + "-" + month + "-" + day;
        }
    }
    // fileDate starts as the shown date and is handed to ConvertDate as its output.
    std::string fileDate = shownDate;
    ConvertDate(settings.strOutputDateFormat, "YYYY-MM-DD", shownDate, fileDate, errors,
                MonthNamesForLanguage(settings.language));
    return fileDate;
}

std::vector<std::string_view> SplitOutputPieceViews(std::string& text, const Settings& settings) {
    // Leading CR LF pairs are removed before looking for the opening marker, so a marker after
    // blank lines is still found.
    RemoveLeadingCrLf(text);
    // The marker that opens the first piece is skipped, not erased: the text is large.
    std::size_t begin = StartsWith(text, kPieceMarker) ? kPieceMarker.size() : 0;
    TrimBlankLines(text, true, false);
    // Looked for only after begin, so a text that is nothing but the opening marker does not lose
    // those bytes a second time.
    if (EndsWith(std::string_view(text).substr(begin), kPieceMarker)) text.resize(text.size() - kPieceMarker.size());
    // Nine bytes or fewer after the skipped marker count as nothing to write.
    if (text.size() - begin <= 9) return {};
    if (settings.strDelimiter != ",") {
        // ReplaceAll builds a new text from begin on, so the opening marker is gone and begin goes
        // back to 0.
        text = ReplaceAll(std::string_view(text).substr(begin), ",", settings.strDelimiter);
        begin = 0;
    }
    // The returned views point into text; they are valid only while text lives unchanged.
    const std::string_view all = std::string_view(text).substr(begin);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t hit = all.find(kPieceMarker, start);
        // Each marker ends a piece; two markers in a row give an empty piece, and a text without
        // markers gives a single piece.
        pieces.push_back(all.substr(start, hit == std::string_view::npos ? std::string_view::npos : hit - start));
        if (hit == std::string_view::npos) break;
        start = hit + kPieceMarker.size();
    }
    return pieces;
}

// Each view is copied into a string of its own before the local text goes away.
std::vector<std::string> SplitOutputPieces(std::string text, const Settings& settings) {
    const std::vector<std::string_view> views = SplitOutputPieceViews(text, settings);
    return std::vector<std::string>(views.begin(), views.end());
}

bool Convert2TaFiles(const std::string& rawFilePath, std::string_view kind, const OutputFilesContext& context) {
    Trap trap{"ConvertBas.Convert2TaFiles"};
    return Guarded(context.errors, trap, false, [&] {
        const Settings& settings = context.settings;
        context.ui.SetActivity(LanguageLine(context, TextId::ReadingDownload));
        std::string text;
        const bool read = ReadFileFromDisk(rawFilePath, text, context.errors);
        context.ui.SetActivity(LanguageLine(context, TextId::Converting));
        // An unreadable or empty download ends the run with false, after the activity has already
        // been switched to converting.
        if (!read || text.empty()) return false;

        trap.checkpoint = 5;
        ConvertToStandardFormat(text, settings, context.request, context.errors);
        TrimBlankLines(text, true, false);
        const std::size_t slash = rawFilePath.find_last_of("/\\");
        // Only the name after the last slash or backslash is handed on; CreateFileNameOneFund may
        // fall back on it.
        const std::string rawFileName = slash == std::string::npos ? rawFilePath : rawFilePath.substr(slash + 1);
        return WriteFromStandardText(std::move(text), rawFileName, kind, context);
    });
}

bool WriteFromStandardText(std::string text, std::string_view rawFileName, std::string_view kind,
                           const OutputFilesContext& context) {
    Trap trap{"ConvertBas.Convert2TaFiles"};
    trap.checkpoint = 5;
    return Guarded(context.errors, trap, false, [&] {
        const Settings& settings = context.settings;
        OutputText output;
        if (!ConvertToOutput(text, ConvertContext{settings, context.request, context.ui, context.errors, context.bStop},
                             output))
            return false;
        // The standard text is no longer needed once the output is made; freeing it here keeps
        // only one large text in memory.
        text.clear();
        text.shrink_to_fit();

        trap.checkpoint = 10;
        // One file per stock takes precedence over all-in-one when both settings are on, and works
        // on views so the pieces are not copied.
        if (settings.bOneFilePerStock) {
            const std::vector<std::string_view> views = SplitOutputPieceViews(output.text, settings);
            if (views.empty()) return false;
            trap.checkpoint = 15;
            return WriteOneFilePerStock(views, output.strNameList, output.strCodeList, context, &output.pieceDates);
        }
        std::vector<std::string> pieces = SplitOutputPieces(std::move(output.text), settings);
        if (pieces.empty()) return false;
        trap.checkpoint = 15;
        if (settings.bAllInOne) {
            std::string whole = std::move(pieces[0]);
            // Pieces are joined as they stand, with no line break added where a marker was.
            for (std::size_t i = 1; i < pieces.size(); ++i) whole += pieces[i];
            return WriteAllInOneFile(std::move(whole), context);
        }
        return WriteGroupedPerDate(pieces, rawFileName, kind, context, &output.pieceDates);
    });
}

void PrepareStockPiece(std::string& piece, bool lastPiece, const Settings& settings, UserInterface& ui,
                       ErrorSink& errors, std::string* scratch) {
    // Only the last piece is trimmed at its end too, since it has no line end after it.
    if (lastPiece) TrimBlankLines(piece, true, true);
    // The scratch buffer, when given, is passed on to sorting so it can be reused from piece to
    // piece.
    SortQuotedata(piece, settings, ui, errors, scratch);
    ChangeDotsAndCommas(piece, settings, errors);
}

void PrepareStockPiece(std::string& piece, bool lastPiece, const QuoteFileLayout& layout, UserInterface& ui,
                       ErrorSink& errors, std::string* scratch, const PieceDates* dates) {
    if (lastPiece) TrimBlankLines(piece, true, true);
    // The precomputed sort keys are used only when the piece's dates say they are usable.
    const bool keys = dates != nullptr && dates->keysUsable;
    SortQuotedata(piece, layout, ui, errors, scratch, keys ? &dates->sortKeys : nullptr);
    ChangeDotsAndCommas(piece, layout, errors);
}

bool FinishStockFile(std::string& piece, const std::string& fileName, const std::string& existingFile,
                     const OutputFilesContext& context) {
    // Appending comes before the header, so a header already in the old file keeps a second one
    // from being added.
    if (context.settings.bAppendFiles) {
        piece = AppendedString(fileName, std::move(piece), context, existingFile);
        // An empty result from appending means it was stopped or failed, and nothing is written.
        if (piece.empty()) return false;
    }
    AddHeaderWhenWanted(piece, context.settings);
    TrimBlankLines(piece, true, false);
    // More than 6 bytes after trimming count as a file worth writing.
    return piece.size() > 6;
}

std::string StockFileName(std::string_view code, std::string_view name, const std::string& folder,
                          const OutputFilesContext& context) {
    std::string fileName = FileNameForStock(context, code, name, folder);
    // A device name is changed before appending reads the file, so
    // appending finds the file it wrote the last time.
    if (IsReservedFileName(fileName)) AvoidReservedFileName(context, fileName);
    return fileName;
}

// The public face of OutputFolder for callers outside this file.
bool OutputFolderFor(const OutputFilesContext& context, std::string& folder) { return OutputFolder(context, folder); }

bool WriteOneFilePerStock(const std::vector<std::string_view>& pieces, std::string_view names, std::string_view codes,
                          const OutputFilesContext& context, const std::vector<PieceDates>* pieceDates) {
    Trap trap{"ConvertBas.WriteOneFilePerStock"};
    return Guarded(context.errors, trap, false, [&] {
        const Settings& settings = context.settings;
        const LayoutReading layout = ReadQuoteFileLayout(settings);
        // A fund without lines has a piece of its own; the last pieces may
        // have been left out of the text, never one in between.
        if (pieceDates != nullptr && pieceDates->size() < pieces.size()) pieceDates = nullptr;
        std::vector<std::string_view> nameList, codeList;
        // Names and codes arrive as comma lists and are matched to pieces by position.
        SplitFields(names, ',', nameList);
        SplitFields(codes, ',', codeList);
        std::string folder;
        if (!OutputFolder(context, folder)) {
            // An unwritable folder counts every piece as a file not written.
            CountNotWritten(context, pieces.size());
            return false;
        }
        const long funds = static_cast<long>(pieces.size());
        context.ui.SetProgress(0, funds);
        bool written = false;
        // Two buffers serve every fund in turn, so the files' texts do not
        // each take fresh memory.
        std::string piece, scratch;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            trap.checkpoint = 10;
            trap.details = "i=" + std::to_string(i);
            piece.assign(pieces[i]);
            // The existing file to append to is this same name, so the name must be final,
            // reserved names changed, before FinishStockFile reads it.
            const std::string fileName = StockFileName(FieldAt(codeList, i), FieldAt(nameList, i), folder, context);
            if (layout.layout)
                PrepareStockPiece(piece, i + 1 == pieces.size(), *layout.layout, context.ui, context.errors, &scratch,
                                  pieceDates != nullptr ? &(*pieceDates)[i] : nullptr);
            else
                PrepareStockPiece(piece, i + 1 == pieces.size(), settings, context.ui, context.errors, &scratch);
            // The result is true once any one file has been written.
            if (FinishStockFile(piece, fileName, fileName, context) && Write(fileName, piece, context)) written = true;
            // Progress is updated before the stop checks, so a stop still shows the fund that was
            // just handled.
            context.ui.SetProgress(static_cast<long>(i) + 1, funds);
            if (WritingStopped(context)) {
                // Nothing more fits; the files written so far are whole.
                std::size_t rest = 0;
                // Only the remaining pieces that would pass the 6-byte test of FinishStockFile are
                // counted.
                for (std::size_t k = i + 1; k < pieces.size(); ++k) rest += TrimBlanks(pieces[k]).size() > 6;
                CountNotWritten(context, rest);
                break;
            }
            // The stop button ends the loop after the current file, which is left whole.
            if (StopPressed(context)) break;
        }
        return written;
    });
}

namespace {

// The file that holds the whole list; empty when the settings name none.
std::string AllInOneFileName(const OutputFilesContext& context, const std::string& folder) {
    const Settings& settings = context.settings;
    std::string fileName;
    // The list's own name is preferred when the setting asks for it and the run has a list name;
    // otherwise a fixed file name is used.
    if (settings.bDLlistFN && !context.listName.empty()) {
        fileName = DLlistFileName(context, folder);
    } else if (!settings.strFixedFilename.empty()) {
        // A fixed name holds the whole list too.
        fileName = folder + SafeFileNamePart(settings.strFixedFilename);
        AddFileExtension(context, fileName);
    } else {
        return {};
    }
    // A device name is changed after the extension has been added.
    if (IsReservedFileName(fileName)) AvoidReservedFileName(context, fileName);
    return fileName;
}

// The end of writing the file of the whole list, from its text with the
// decimal sign done.
bool WriteAllInOneText(std::string& text, const MarkedDots& marks, const std::string& fileName,
                       const OutputFilesContext& context) {
    // Marks are restored before the header check, so the header is looked for in the text as it
    // will be written.
    RestoreMarkedDots(text, marks);
    AddHeaderWhenWanted(text, context.settings);
    // A text of 10 bytes or fewer is not written, and that still counts as success.
    if (text.size() <= 10) return true;
    TrimBlankLines(text, true, false);
    return Write(fileName, text, context);
}

// The folder and name of the file of the whole list; false (a folder that
// refuses files is noted) when there is none to write.
bool AllInOneTarget(const OutputFilesContext& context, std::string& fileName) {
    std::string folder;
    if (!OutputFolder(context, folder)) {
        // An unwritable folder counts as the one file that would have been written.
        CountNotWritten(context, 1);
        return false;
    }
    fileName = AllInOneFileName(context, folder);
    // False also when no file name can be made; nothing is then counted as not written.
    return !fileName.empty();
}

}  // namespace

bool WriteAllInOneFile(std::string text, const OutputFilesContext& context) {
    Trap trap{"ConvertBas.WriteAllInOneFile"};
    return Guarded(context.errors, trap, false, [&] {
        const Settings& settings = context.settings;
        std::string fileName;
        if (!AllInOneTarget(context, fileName)) return false;
        // The decimal sign is changed on the whole joined text at once.
        ChangeDotsAndCommas(text, settings, context.errors);
        AddHeaderWhenWanted(text, settings);
        if (text.size() <= 10) return true;
        TrimBlankLines(text, true, false);
        return Write(fileName, text, context);
    });
}

bool WriteGroupedPerDate(std::vector<std::string>& pieces, std::string_view rawFileName, std::string_view,
                         const OutputFilesContext& context, const std::vector<PieceDates>* pieceDates) {
    Trap trap{"ConvertBas.WriteGroupedPerDate"};
    const bool result = Guarded(context.errors, trap, false, [&] {
        std::string folder;
        if (!OutputFolder(context, folder)) {
            // For a list, the pieces of more than 5 bytes are the files that would have been
            // written; otherwise it is the one file of the fund.
            std::size_t files = 1;
            if (context.request.bList) {
                files = 0;
                for (const auto& piece : pieces) files += piece.size() > 5;
            }
            CountNotWritten(context, files);
            return false;
        }
        context.ui.SetProgress(0, static_cast<long>(pieces.size()));
        // A list writes one file per date; anything else writes one file for the single fund.
        if (context.request.bList) return SaveFilesFromDownloadList(pieces, folder, context, pieceDates);
        return SaveFileOneFund(pieces, CreateFileNameOneFund(pieces, rawFileName, folder, context), context);
    });
    // A full or read-only folder is told by the run, with the number of files.
    if (!result && !WritingStopped(context)) context.ui.ShowMessage(LanguageLine(context, TextId::SavingNotPossible));
    return result;
}

bool WriteAllInOneFileInParts(const AllInOneParts& parts, const OutputFilesContext& context, std::string& fileName) {
    Trap trap{"ConvertBas.WriteAllInOneFile"};
    // fileName is emptied at the start and on every failure, so the caller sees a name only for a
    // file actually written.
    fileName.clear();
    return Guarded(context.errors, trap, false, [&] {
        const Settings& settings = context.settings;
        if (!AllInOneTarget(context, fileName)) {
            fileName.clear();
            return false;
        }
        // A header already in the whole text is not put again.
        const bool header = settings.bAddHeader && !parts.headerInText;
        // A text this small may end up too short to be written: it is
        // judged whole, as above.
        if (parts.size < 64) {
            std::string text;
            bool read = true;
            // A part that cannot be read ends with false before anything is written.
            parts.read([&](std::string_view part) { text.append(part); }, read);
            if (!read) return false;
            return WriteAllInOneText(text, parts.marks, fileName, context);
        }
        trap.checkpoint = 5;
        bool read = true;
        const bool written = WriteInParts(
            fileName,
            [&](const TextPartWriter& put) {
                // The header goes first, before any part of the text.
                if (header) put(settings.strHeaderText + "\r\n");
                std::string restored;
                parts.read(
                    [&](std::string_view part) {
                        const MarkedDots here = MarkedDotsIn(part);
                        // A part is copied and restored only when it holds marks of the kind set
                        // for the whole text (comma marks when asComma, dot marks when asDot);
                        // other parts are passed on as they are, without a copy.
                        if (!(parts.marks.asComma ? here.asComma : parts.marks.asDot && here.asDot)) {
                            put(part);
                            return;
                        }
                        // The one restored buffer is reused for every part that needs it.
                        restored.assign(part);
                        RestoreMarkedDots(restored, parts.marks);
                        put(restored);
                    },
                    read);
                // A part that could not be read back leaves the old file as it was.
                if (!read) throw AppError(1103, "The quotes of the run could not be read back");
            },
            context);
        if (!written) fileName.clear();
        return written;
    });
}

bool WriteDateFiles(const std::vector<DateOfFile>& dates, const std::function<bool(std::size_t, std::string&)>& linesOf,
                    const OutputFilesContext& context, std::vector<std::string>& fileOfDate) {
    Trap trap{"ConvertBas.SaveFilesFromDownloadList"};
    // Every date starts with an empty entry, which stays empty when its file is not written, also
    // after an early return.
    fileOfDate.assign(dates.size(), {});
    const bool result = Guarded(context.errors, trap, false, [&] {
        const Settings& settings = context.settings;
        std::string folder;
        if (!OutputFolder(context, folder)) {
            CountNotWritten(context, dates.size());
            return false;
        }
        const LayoutReading layout = ReadQuoteFileLayout(settings);
        // This writer needs the layout; without it nothing is written and false is returned.
        if (!layout.layout) return false;
        const long count = static_cast<long>(dates.size());
        context.ui.SetProgress(0, count);
        std::string content;
        for (std::size_t i = 0; i < dates.size(); ++i) {
            trap.details = "i=" + std::to_string(i);
            content.clear();
            // Dates whose lines could not be had count one file each as not written.
            if (linesOf(i, content)) {
                TrimBlankLines(content, true, true);
                RestoreMarkedDots(content);
                const DateOfFile& date = dates[i];
                // A typed date is preferred; the shown date is read only when the type is unknown.
                const std::string fileDate = date.date ? FileDateOfDate(*date.date, *layout.layout)
                                                       : FileDateOfShownDate(date.shown, settings, context.errors);
                const std::string fileName = FileNameForListPerDate(context, fileDate, folder);
                // Content of 10 bytes or fewer is skipped without being counted as not written.
                if (content.size() > 10 && Write(fileName, content, context)) fileOfDate[i] = fileName;
            } else {
                CountNotWritten(context, 1);
            }
            if (WritingStopped(context)) {
                // The dates after the current one are all counted as not written.
                CountNotWritten(context, dates.size() - i - 1);
                return false;
            }
            if (StopPressed(context)) return false;
            // Here progress moves only after the stop checks, so a stopped run does not count the
            // date it ended on.
            context.ui.SetProgress(static_cast<long>(i) + 1, count);
        }
        return true;
    });
    // A full or read-only folder is told by the run, with the number of files.
    if (!result && !WritingStopped(context)) context.ui.ShowMessage(LanguageLine(context, TextId::SavingNotPossible));
    return result;
}

std::string PrepareQuotesOfOneDate(std::string& piece, const Settings& settings) {
    TrimBlankLines(piece, true, true);
    // The last line is taken as the shown date. For "a,b\r\nc,d\r\n07.03.2024" the date is
    // "07.03.2024" and the piece becomes "a,b\r\nc,d".
    const std::size_t lastBreak = piece.rfind("\r\n");
    std::string date;
    if (lastBreak == std::string::npos) {
        // Without a line break, the whole piece is the date and no quotes remain.
        date = std::move(piece);
        piece.clear();
    } else {
        date = piece.substr(lastBreak + 2);
        piece.resize(lastBreak);
    }
    // The delimiter is put in only after the date was taken off, so the returned date keeps its
    // commas.
    if (settings.strDelimiter != ",") piece = ReplaceAll(piece, ",", settings.strDelimiter);
    return std::string(TrimBlanks(date));
}

bool SaveFilesFromDownloadList(std::vector<std::string>& pieces, const std::string& folder,
                               const OutputFilesContext& context, const std::vector<PieceDates>* pieceDates) {
    Trap trap{"ConvertBas.SaveFilesFromDownloadList"};
    return Guarded(context.errors, trap, false, [&] {
        const Settings& settings = context.settings;
        const LayoutReading layout = ReadQuoteFileLayout(settings);
        // Typed dates are used only with a readable layout and one entry per piece.
        const std::vector<PieceDates>* dates = layout.layout ? MatchingDates(pieceDates, pieces.size()) : nullptr;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            trap.details = "i=" + std::to_string(i);
            std::string& piece = pieces[i];
            // Pieces of 5 bytes or fewer are skipped, as they are in the count of files not
            // written.
            if (piece.size() > 5) {
                const std::string shownDate = PrepareQuotesOfOneDate(piece, settings);
                const std::optional<CivilDate>& typed = dates != nullptr ? (*dates)[i].date : std::nullopt;
                const std::string fileDate = typed ? FileDateOfDate(*typed, *layout.layout)
                                                   : FileDateOfShownDate(shownDate, settings, context.errors);
                const std::string fileName = FileNameForListPerDate(context, fileDate, folder);
                // The piece is moved into the cleanup, so the caller's piece is left in a
                // moved-from state afterwards.
                const std::string content = CleanUpContent(std::move(piece), settings, context.errors);
                // The result of Write is not looked at here; a failure reaches the report through
                // NoteWrite and a full disk ends the loop just below.
                if (content.size() > 10) Write(fileName, content, context);
            }
            if (WritingStopped(context)) {
                std::size_t rest = 0;
                for (std::size_t k = i + 1; k < pieces.size(); ++k) rest += pieces[k].size() > 5;
                CountNotWritten(context, rest);
                return false;
            }
            if (StopPressed(context)) return false;
            context.ui.SetProgress(static_cast<long>(i) + 1, static_cast<long>(pieces.size()));
        }
        return true;
    });
}

bool SaveFileOneFund(const std::vector<std::string>& pieces, std::string fileName, const OutputFilesContext& context) {
    Trap trap{"ConvertBas.SaveFileOneFund"};
    return Guarded(context.errors, trap, false, [&] {
        const Settings& settings = context.settings;
        std::string text;
        for (const auto& piece : pieces) {
            // Every piece gets a CR LF after it, so the pieces form one text of lines.
            text += piece;
            text += "\r\n";
        }
        TrimBlankLines(text, true, false);
        AddFileExtension(context, fileName);
        SortQuotedata(text, settings, context.ui, context.errors);
        text = CleanUpContent(std::move(text), settings, context.errors);
        // The reserved name check comes after the extension has been added.
        if (IsReservedFileName(fileName)) AvoidReservedFileName(context, fileName);
        const bool ok = Write(fileName, text, context);
        // Progress is set to full whether or not the write succeeded.
        context.ui.SetProgress(static_cast<long>(pieces.size()), static_cast<long>(pieces.size()));
        return ok;
    });
}

std::string CreateFileNameOneFund(const std::vector<std::string>& pieces, std::string_view rawFileName,
                                  const std::string& folder, const OutputFilesContext& context) {
    Trap trap{"ConvertBas.CreateFileNameOneFund"};
    // When the body fails, the file is named "quotes" in the folder.
    return Guarded(context.errors, trap, folder + "quotes", [&] {
        const Settings& settings = context.settings;
        // A fixed name is used as given, without extension; SaveFileOneFund adds it.
        if (!settings.bAutomaticFileName) return folder + SafeFileNamePart(settings.strFixedFilename);
        std::string name, code;
        if (!pieces.empty()) {
            std::string_view first = pieces[0];
            // Name and code are read from the first line of the first piece, in the columns of the
            // output layout.
            first = first.substr(0, first.find("\r\n"));
            std::vector<std::string_view> fields;
            SplitFields(first, settings.strDelimiter, fields);
            const long nameColumn = ColumnOfField(settings, kNameIndex);
            const long codeColumn = ColumnOfField(settings, kCodeIndex);
            if (nameColumn >= 0) name = std::string(FieldAt(fields, static_cast<std::size_t>(nameColumn)));
            // In the code, the sequence "'.'" becomes a plain dot.
            if (codeColumn >= 0) code = ReplaceAll(FieldAt(fields, static_cast<std::size_t>(codeColumn)), "'.'", ".");
        }
        if (name.empty() && code.empty()) {
            std::string_view raw = rawFileName;
            // Without name or code, the raw file name stands in: "download.csv" gives "download";
            // the test is case-sensitive, so ".CSV" stays.
            if (EndsWith(raw, ".csv")) raw.remove_suffix(4);
            name = std::string(raw);
        }
        return MakeDedicatedFileName(context, code, name, folder);
    });
}

bool RemoveDoubles(std::string& text, std::size_t dateColumn, std::string_view delimiter,
                   const OutputFilesContext& context) {
    Trap trap{"ConvertBas.RemoveDoubles"};
    return Guarded(context.errors, trap, false, [&] {
        context.ui.SetActivity(LanguageLine(context, TextId::Appending));
        // A text of a single line, without any CR LF, or an empty delimiter is refused with false.
        if (text.empty() || text.find("\r\n") == std::string::npos || delimiter.empty()) return false;
        std::vector<std::string_view> lines;
        // Lines are split only at CR LF, so lone LF line ends stay inside a line.
        SplitFields(text, std::string_view("\r\n"), lines);
        // The last line of every date wins; lines of the new download follow
        // the old content and so replace old lines of the same date.
        std::vector<std::string_view> dates(lines.size());
        std::vector<bool> hasDate(lines.size(), false);
        // The keys are views into text, which stays untouched until the final move, so they remain
        // valid. Dates compare as exact text: "1.1" and "01.01" are different dates.
        std::unordered_map<std::string_view, std::size_t> lastOfDate;
        lastOfDate.reserve(lines.size());
        std::vector<std::string_view> fields;
        const long count = static_cast<long>(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SplitFields(lines[i], delimiter, fields);
            // Lines with too few fields, blank ones included, have no date and are always kept.
            if (fields.size() > dateColumn) {
                hasDate[i] = true;
                dates[i] = fields[dateColumn];
                lastOfDate[dates[i]] = i;
            }
            if (i % kEventEvery == 0) {
                context.ui.SetProgress(static_cast<long>(i), count);
                // A stop returns false before text has been changed.
                if (StopPressed(context)) return false;
            }
        }
        std::string kept;
        ReserveText(kept, text.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Kept lines stay in their first order. With date column 0, the lines "1.1,a", "2.1,b"
            // and "1.1,c" become "2.1,b" and "1.1,c".
            if (hasDate[i] && lastOfDate[dates[i]] != i) continue;
            if (!kept.empty()) kept.append("\r\n");
            kept.append(lines[i]);
        }
        text = std::move(kept);
        return true;
    });
}

std::string AppendedString(const std::string& fileName, std::string newText, const OutputFilesContext& context) {
    // The existing text is read from the file that will be written.
    return AppendedString(fileName, std::move(newText), context, fileName);
}

std::string AppendedString(const std::string& fileName, std::string newText, const OutputFilesContext& context,
                           const std::string& existingFile) {
    Trap trap{"ConvertBas.AppendedString"};
    return Guarded(context.errors, trap, std::string{}, [&] {
        const Settings& settings = context.settings;
        std::string old;
        NullErrorSink quiet;  // a file that is not there yet is no error
        // The existing text may wait in a hidden staged file of this run.
        const bool staged = existingFile != fileName;
        // An unreadable existing file, or one of 6 bytes or fewer, leaves the new text alone, only
        // sorted.
        if (!ReadFileFromDisk(existingFile, old, quiet, staged) || old.size() <= 6) {
            SortQuotedata(newText, settings, context.ui, context.errors);
            return newText;
        }
        trap.checkpoint = 5;
        std::string merged = std::move(old);
        // A line end is ensured between old and new text, so the first new line is not joined to
        // the last old one.
        if (!EndsWith(merged, "\r\n") && !EndsWith(merged, "\n")) merged += "\r\n";
        merged += newText;
        Unix2DOS(merged, context.errors);  // files written by other tools may end lines otherwise
        TrimBlankLines(merged, true, true);
        const long dateColumn = ColumnOfField(settings, kDateIndex);
        // Without a date column in the layout, duplicate dates are kept.
        if (dateColumn >= 0 &&
            !RemoveDoubles(merged, static_cast<std::size_t>(dateColumn), settings.strDelimiter, context))
            return std::string{};
        SortQuotedata(merged, settings, context.ui, context.errors);
        return merged;
    });
}

}  // namespace tv
