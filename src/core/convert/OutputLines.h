#pragma once
// From the standard quote text to the user's output lines: fields in their
// columns, dates outside the request dropped, dates in the output date
// format, and the lines grouped for the file layout. Also the decimal-sign
// step the file writers apply just before writing.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/DayNumber.h"
#include "model/DownloadRequest.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

// Separates the pieces of the output text (one per fund, or per date).
inline constexpr std::string_view kPieceMarker = "Scheiding";

struct QuoteFileLayout;

// The typed dates of one piece of the output text, so that no later step
// reads a written date back.
struct PieceDates {
    // One file per stock: the sort key (YYYYMMDD) of every line of the
    // piece, in order; empty when a line's date column cannot be found the
    // way the sort finds it (a field holding the delimiter).
    std::vector<std::int32_t> sortKeys;
    bool keysUsable = true;
    std::optional<CivilDate> date;  // one file per date: the date of the piece
};

// The output lines of one date (one file per date of a whole list, when
// asked for apart): what a file of that date gets from this conversion.
struct DateLines {
    std::string key;                // the date as the standard text holds it
    std::string shown;              // in the output date format
    std::optional<CivilDate> date;  // the date read; nothing for a text the typed dates do not cover
    std::string lines;              // CR LF between the lines, none after the last
};

// What ConvertToOutput hands to the file writers.
struct OutputText {
    // Output lines, CR LF separated, fields comma separated. One file per
    // stock: one piece per fund header, each starting with kPieceMarker (an
    // empty piece for a fund without lines). One file per date: pieces ended
    // by the marker; for a whole list each piece's last line is the shown
    // date. All in one file: no markers.
    std::string text;
    std::string strNameList;  // name of every fund header, each followed by ","
    std::string strCodeList;  // code of every fund header (extension kept), each followed by ","
    // The typed dates of the pieces, piece for piece as the text holds
    // them: one file per stock and one file per date of a whole list.
    std::vector<PieceDates> pieceDates;
    // One file per date with ConvertContext::linesByDate: the lines of each
    // date, dates in the order first seen; text then stays empty.
    std::vector<DateLines> dateLines;
};

// What ConvertToOutput knows of one quote date: its day, its text in the output
// date format once needed, and (per conversion) whether and by which fund it
// was kept.
struct DateSeen {
    std::optional<long> day;
    std::optional<CivilDate> date;  // the date read once; nothing for a text the typed dates do not cover
    std::int32_t sortKey = 0;       // of the typed date in the output date format, once shownKnown
    std::string shown;
    bool shownKnown = false;
    std::size_t kept = static_cast<std::size_t>(-1);  // index in the conversion's kept dates; -1: not kept
    long fund = 0;                                    // the last fund that kept a quote of this date
};

// Lets a map with text keys be searched with a string_view.
struct DateTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using DatesSeen = std::unordered_map<std::string, DateSeen, DateTextHash, std::equal_to<>>;

// Everything ConvertToOutput works with.
struct ConvertContext {
    const Settings& settings;
    const DownloadRequest& request;
    UserInterface& ui;
    ErrorSink& errors;
    const std::atomic<bool>* bStop = nullptr;  // the Stop button
    // The dates met by earlier conversions with the same settings (one map
    // per thread), so that a run converting fund after fund reads and
    // formats each date once.
    DatesSeen* datesSeen = nullptr;
    // The output layout read once for a whole run; nullptr: read from the
    // settings for this conversion.
    const QuoteFileLayout* layout = nullptr;
    // One file per date: the lines of each date apart (OutputText::dateLines)
    // instead of in pieces of the text, for a writer that gathers the dates
    // of many conversions.
    bool linesByDate = false;
};

// Converts the standard quote text into output lines. False when Stop was
// pressed, when no quote was left after the date filter (the user is told),
// or on an error (reported as "ConvertBas.ConvertHist"); output is then
// incomplete and must not be written.
bool ConvertToOutput(std::string_view standardText, const ConvertContext& context, OutputText& output);

// The date filter: true when a quote of this day (a day number) is kept.
// keptForFund tells that the current fund already has a kept quote of it.
bool KeepQuoteDate(long day, bool keptForFund, const DownloadRequest& request);

// The day of a quote date "Y-M-D" (numeric parts, as the calendar carries
// them over), or nothing when it is no such date.
std::optional<long> QuoteDay(std::string_view isoDate);

// Appends the output lines of one date (CR LF separated) to gathered and
// closes the piece with the marker: for a whole list after a line with the
// shown date (it names the file), for one fund directly. False when nothing
// has been gathered in the run so far.
bool GatherDataSameDate(const std::vector<std::string_view>& linesOfDate, std::string_view shownDate, bool wholeList,
                        std::string& gathered, ErrorSink& errors);

// The decimal-sign step. With a decimal comma the dots of prices and volumes
// become commas; dates, codes, names and fixed texts keep their dots. Lines
// are split at the settings' delimiter; the columns come from the output format.
void ChangeDotsAndCommas(std::string& text, const Settings& settings, ErrorSink& errors);
void ChangeDotsAndCommas(std::string& text, const QuoteFileLayout& layout, ErrorSink& errors);
// The two halves of that step, for a writer that applies them to parts of
// a file: the decimal sign works line by line; the marked dots of codes are
// restored by one choice for the whole text (RestoreMarkedDots), which
// MarkedDotsIn tells for a part.
void ChangeDecimalSign(std::string& text, const QuoteFileLayout& layout);
struct MarkedDots {
    bool asComma = false;  // the text holds "','"
    bool asDot = false;    // the text holds "'.'"
    MarkedDots& operator|=(const MarkedDots& other) {
        asComma = asComma || other.asComma;
        asDot = asDot || other.asDot;
        return *this;
    }
};
MarkedDots MarkedDotsIn(std::string_view text);
void RestoreMarkedDots(std::string& text);
// Restores them as a whole text holding marks would: "','" when the whole
// text holds it, otherwise "'.'".
void RestoreMarkedDots(std::string& text, const MarkedDots& wholeText);
// The same after removing blank lines and line breaks at both ends.
std::string CleanUpContent(std::string text, const Settings& settings, ErrorSink& errors);

}  // namespace tv
