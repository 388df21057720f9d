#pragma once
// From the raw download file to the user's output files: one file per stock
// (sorted, optionally appended to), all in one file named after the list, or
// one file per date (one file for a single fund).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/FileNames.h"
#include "convert/OutputLines.h"

namespace tv {

// Reads the raw download file, converts it and writes the output files with
// the writer of the chosen layout. False when nothing could be read or
// converted, or as the writer says.
bool Convert2TaFiles(const std::string& rawFilePath, std::string_view kind, const OutputFilesContext& context);
// The same from the standard quote text (CR LF lines, blank lines trimmed).
bool WriteFromStandardText(std::string text, std::string_view rawFileName, std::string_view kind,
                           const OutputFilesContext& context);

// The output text of ConvertToOutput, trimmed and with the delimiter applied,
// split into its pieces. Empty when there is nothing to write.
std::vector<std::string> SplitOutputPieces(std::string outputText, const Settings& settings);
// The same pieces as views into outputText, which is prepared in place.
std::vector<std::string_view> SplitOutputPieceViews(std::string& outputText, const Settings& settings);

// The steps of one file per stock. PrepareStockPiece needs only the
// settings (sorting, decimal sign); lastPiece is true for the last piece of
// an output text, which has no line end after it. FinishStockFile appends
// to the file's existing text (read from existingFile, which may be a staged
// file of this run) and adds the header; false when nothing is to be written.
void PrepareStockPiece(std::string& piece, bool lastPiece, const Settings& settings, UserInterface& ui,
                       ErrorSink& errors, std::string* scratch = nullptr);
// The same with the layout read once and, when known, the typed dates of the piece.
void PrepareStockPiece(std::string& piece, bool lastPiece, const QuoteFileLayout& layout, UserInterface& ui,
                       ErrorSink& errors, std::string* scratch = nullptr, const PieceDates* dates = nullptr);
bool FinishStockFile(std::string& piece, const std::string& fileName, const std::string& existingFile,
                     const OutputFilesContext& context);
// The file of one fund, with extension, numbered or changed as the settings say.
std::string StockFileName(std::string_view code, std::string_view name, const std::string& folder,
                          const OutputFilesContext& context);
// The output folder (created when missing); false, noted in the report,
// when no file can be made in it.
bool OutputFolderFor(const OutputFilesContext& context, std::string& folder);

// The three writers. pieceDates, when given, are the typed dates of the
// pieces (OutputText::pieceDates); without them the written dates are read.
bool WriteOneFilePerStock(const std::vector<std::string_view>& pieces, std::string_view names, std::string_view codes,
                          const OutputFilesContext& context, const std::vector<PieceDates>* pieceDates = nullptr);
bool WriteAllInOneFile(std::string text, const OutputFilesContext& context);
bool WriteGroupedPerDate(std::vector<std::string>& pieces, std::string_view rawFileName, std::string_view kind,
                         const OutputFilesContext& context, const std::vector<PieceDates>* pieceDates = nullptr);

// The writers of a run that gathers its files' text while it downloads
// (ConversionPipeline), from lines in their final columns, delimiter and
// decimal sign, with the marked dots of codes not yet restored.
//
// All in one file: read hands each part of the text to the function it is
// given, in order, and sets its bool to false when a part could not be had;
// marks and headerInText are those of the whole text (the header is looked
// for as the text will stand once the marks are restored). fileName gets
// the file written.
struct AllInOneParts {
    std::function<void(const std::function<void(std::string_view)>&, bool& read)> read;
    std::size_t size = 0;  // bytes of the whole text
    MarkedDots marks;
    bool headerInText = false;
};
bool WriteAllInOneFileInParts(const AllInOneParts& parts, const OutputFilesContext& context, std::string& fileName);
// One file per date of a whole list: linesOf fills the lines of the date at
// an index (false when they could not be had); fileOfDate gets the file
// written for each date (empty when none was).
struct DateOfFile {
    std::string shown;              // the shown date, with the delimiter in place of commas
    std::optional<CivilDate> date;  // nothing: the file's date is read from the shown date
};
bool WriteDateFiles(const std::vector<DateOfFile>& dates, const std::function<bool(std::size_t, std::string&)>& linesOf,
                    const OutputFilesContext& context, std::vector<std::string>& fileOfDate);

// Parts of the per-date writer.
bool SaveFilesFromDownloadList(std::vector<std::string>& pieces, const std::string& folder,
                               const OutputFilesContext& context, const std::vector<PieceDates>* pieceDates = nullptr);
bool SaveFileOneFund(const std::vector<std::string>& pieces, std::string fileName, const OutputFilesContext& context);
// Takes the last line (the shown date) off the piece and returns it.
std::string PrepareQuotesOfOneDate(std::string& piece, const Settings& settings);
// The date part of a per-date file name read from the shown date (for a
// piece whose typed date is not known): year, month and day with "-"; a
// month name of the date format stays the month name ("2024-Mar-07").
std::string FileDateOfShownDate(const std::string& shownDate, const Settings& settings, ErrorSink& errors);
std::string CreateFileNameOneFund(const std::vector<std::string>& pieces, std::string_view rawFileName,
                                  const std::string& folder, const OutputFilesContext& context);

// Appending: the existing file's lines and the new ones, one line per date
// (the new line wins), sorted. Empty when appending was stopped.
std::string AppendedString(const std::string& fileName, std::string newText, const OutputFilesContext& context);
std::string AppendedString(const std::string& fileName, std::string newText, const OutputFilesContext& context,
                           const std::string& existingFile);
// Keeps, for every date in dateColumn, only the last line of that date.
// False when the text has fewer than two lines or Stop was pressed.
bool RemoveDoubles(std::string& text, std::size_t dateColumn, std::string_view delimiter,
                   const OutputFilesContext& context);

}  // namespace tv
