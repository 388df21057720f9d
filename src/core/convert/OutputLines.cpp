#include "convert/OutputLines.h"
#include "convert/OutputPresets.h"
#include "base/LargeText.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "convert/CalendarDays.h"
#include "convert/Dates.h"
#include "convert/OutputFormat.h"
#include "convert/OutputLayout.h"
#include "convert/ServiceConverters.h"
#include "convert/TextScan.h"
#include "convert/TextSteps.h"
#include "i18n/Language.h"

namespace tv {
namespace {

constexpr long kEventEvery = 5;
constexpr long kProgressEvery = 256;

bool StopPressed(const ConvertContext& context) { return context.bStop != nullptr && context.bStop->load(); }

constexpr std::size_t kNotKept = static_cast<std::size_t>(-1);

// A fund's header line carries the mark its source's converters give it;
// ",date," for a source without converters.
std::string_view FundHeaderMark(DownloadSource source) {
    const ServiceConverters* converters = ConvertersOf(source);
    return converters != nullptr && !converters->fundHeaderMark.empty() ? converters->fundHeaderMark : ",date,";
}

// True when the sort, splitting the written line at the delimiter, finds
// the date in the date column: no field up to it holds the delimiter. The
// line is the output line before the delimiter replaces its commas.
std::size_t CountOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

bool DateColumnFound(std::string_view line, char delimiter, int dateColumn) {
    if (delimiter == ',') return true;
    int column = 0;
    for (const char c : line) {
        if (c == ',') {
            if (++column > dateColumn) return true;
        } else if (c == delimiter) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool KeepQuoteDate(long day, bool keptForFund, const DownloadRequest& request) {
    if (day < request.lStartDate) return request.latestQuotes;
    if (day > request.lEndDate) return request.bYesterday;
    if (day == request.lStartDate) return true;
    return !(request.bList && keptForFund);
}

std::optional<long> QuoteDay(std::string_view isoDate) {
    if (CountChar(isoDate, '-') < 2) return std::nullopt;
    return DayNumberOfIsoDate(isoDate);
}

bool GatherDataSameDate(const std::vector<std::string_view>& linesOfDate, std::string_view shownDate, bool wholeList,
                        std::string& gathered, ErrorSink& errors) {
    Trap trap{"ConvertBas.GatherDataSameDate"};
    return Guarded(errors, trap, false, [&] {
        for (std::size_t k = 0; k < linesOfDate.size(); ++k) {
            const std::string_view line = linesOfDate[k];
            gathered.append(line);
            // A line that happens to end in the marker already closes a piece.
            if (k + 1 < linesOfDate.size() && !line.ends_with(kPieceMarker)) gathered.append("\r\n");
        }
        if (gathered.empty()) return false;
        if (linesOfDate.empty()) return true;  // nothing new: no empty piece
        gathered.append("\r\n");
        if (wholeList) gathered.append(shownDate);
        gathered.append(kPieceMarker);
        return true;
    });
}

bool ConvertToOutput(std::string_view standardText, const ConvertContext& context, OutputText& output) {
    Trap trap{"ConvertBas.ConvertHist"};
    const Settings& settings = context.settings;
    const DownloadRequest& request = context.request;
    return Guarded(context.errors, trap, false, [&] {
        trap.checkpoint = 5;
        std::optional<QuoteFileLayout> ownLayout;
        if (context.layout == nullptr) ownLayout = QuoteFileLayoutOf(settings);
        const QuoteFileLayout& layout = context.layout != nullptr ? *context.layout : *ownLayout;
        const ColumnMap& map = layout.columns;
        const bool perStock = layout.files == FileLayout::OnePerStock;
        const bool perDate = layout.files == FileLayout::OnePerDate;
        const bool isoOutput = settings.strOutputDateFormat == "YYYY-MM-DD";
        // The sort finds the date of a line in the first "Date" column at a
        // delimiter of one character; lines of other layouts carry no keys.
        const int dateColumn = layout.ColumnOf(kDateIndex);
        const bool sortKeys = perStock && dateColumn >= 0 && layout.delimiter.size() == 1;

        const long lineCount = static_cast<long>(std::count(standardText.begin(), standardText.end(), '\n')) + 1;
        context.ui.SetProgress(0, lineCount);

        // Every date text met, read once. A fund's kept dates are marked
        // with the fund's number instead of being collected per fund.
        DatesSeen ownDates;
        DatesSeen& datesSeen = context.datesSeen != nullptr ? *context.datesSeen : ownDates;
        for (auto& [date, seen] : datesSeen) {  // dates of earlier conversions: nothing kept yet
            seen.kept = kNotKept;
            seen.fund = 0;
        }
        long fund = 1;
        std::vector<std::string> keptDates;  // every kept date once, first seen first
        std::vector<std::string> shownDates;
        std::vector<std::optional<CivilDate>> keptTyped;  // the typed date of each kept date
        // One file per stock and all in one file: the output lines go
        // straight into the output text. One file per date: they are kept
        // in lineText first and grouped by date at the end.
        std::string& text = output.text;
        text.clear();
        ReserveText(text, standardText.size() + standardText.size() / 2);
        std::string lineText;
        std::vector<std::size_t> lineEnds;  // end of every output line in lineText
        std::vector<std::size_t> lineDate;  // kept-date index per output line
        if (perDate) {
            ReserveText(lineText, standardText.size() + standardText.size() / 2);
            lineEnds.reserve(static_cast<std::size_t>(lineCount));
            lineDate.reserve(static_cast<std::size_t>(lineCount));
        }
        const std::string_view headerMark = FundHeaderMark(request.source);
        bool headerSeen = false;
        bool unnamedPiece = false;  // lines before the first fund header

        std::string name, code;
        std::vector<std::string_view> fields;
        LineReader reader(standardText);
        std::string_view line;
        long i = 0;
        trap.checkpoint = 10;
        for (; reader.Next(line); ++i) {
            if (ContainsNoCase(line, headerMark)) {
                SplitFields(line, ',', fields);
                name.assign(FieldAt(fields, 0));
                code.assign(FieldAt(fields, 1));
                output.strNameList.append(name).append(",");
                output.strCodeList.append(code).append(",");
                if (settings.removeCodeExtension == "1") code = code.substr(0, code.find('.'));
                ++fund;
                headerSeen = true;
                // Every fund opens a piece, also one without lines.
                if (perStock) {
                    text.append(kPieceMarker);
                    output.pieceDates.emplace_back().keysUsable = sortKeys;
                }
            } else if (line.find("null") == std::string_view::npos) {
                SplitFields(line, ',', fields);
                const std::string_view date = fields[0];
                auto seen = datesSeen.find(date);
                if (seen == datesSeen.end()) {
                    DateSeen fresh;
                    fresh.date = TypedQuoteDate(date);
                    fresh.day = fresh.date ? std::optional<long>(DayNumberFromCivil(*fresh.date)) : QuoteDay(date);
                    seen = datesSeen.emplace(std::string(date), std::move(fresh)).first;
                }
                DateSeen& d = seen->second;
                if (d.day && KeepQuoteDate(*d.day, d.fund == fund, request)) {
                    if (d.kept == kNotKept) {
                        d.kept = keptDates.size();
                        keptDates.emplace_back(date);
                        keptTyped.push_back(d.date);
                        if (!d.shownKnown) {
                            if (d.date) {
                                d.shown = ShownDate(*d.date, layout);
                                d.sortKey = static_cast<std::int32_t>(SortKeyOfDate(*d.date, layout));
                            } else {
                                d.shown.assign(date);
                                if (!isoOutput)
                                    ConvertDate("YYYY-MM-DD", settings.strOutputDateFormat, date, d.shown,
                                                context.errors, layout.monthNames);
                            }
                            d.shownKnown = true;
                        }
                        std::string shown = d.shown;
                        shownDates.push_back(std::move(shown));
                    }
                    d.fund = fund;
                    if (fields.size() >= 2) {
                        const std::string& shown = shownDates[d.kept];
                        if (perDate) {
                            AppendOutputLine(lineText, fields, map, shown, name, code);
                            lineEnds.push_back(lineText.size());
                            lineDate.push_back(d.kept);
                        } else {
                            // Lines that no fund header named get a piece of
                            // their own with an empty name and code, so that
                            // every later piece stays with its own fund.
                            if (perStock && !headerSeen && !unnamedPiece) {
                                unnamedPiece = true;
                                text.append(kPieceMarker);
                                output.strNameList.insert(0, ",");
                                output.strCodeList.insert(0, ",");
                                output.pieceDates.insert(output.pieceDates.begin(), PieceDates{});
                                output.pieceDates.front().keysUsable = sortKeys;
                            }
                            const std::size_t lineStart = text.size();
                            AppendOutputLine(text, fields, map, shown, name, code);
                            if (perStock) {
                                PieceDates& piece = output.pieceDates.back();
                                if (piece.keysUsable && d.date &&
                                    DateColumnFound(std::string_view(text).substr(lineStart), layout.delimiter[0],
                                                    dateColumn))
                                    piece.sortKeys.push_back(d.sortKey);
                                else
                                    piece.keysUsable = false;
                            }
                            text.append("\r\n");
                        }
                    }
                }
            }
            if ((i + 1) % kProgressEvery == 0) context.ui.SetProgress(i + 1, lineCount);
            if (i % kEventEvery == 0 && StopPressed(context)) return false;
        }
        context.ui.SetProgress(lineCount, lineCount);

        trap.checkpoint = 15;
        if (keptDates.empty()) {
            const LanguageTable table(settings.language);
            context.ui.ShowMessage(table.Line(TextId::DownloadHasNoQuotes));
            return false;
        }
        if (StopPressed(context)) return false;

        trap.checkpoint = 20;
        if (perDate && map.HasIndex(kDateIndex)) {
            // Lines grouped by date, in the order the dates were first seen.
            std::vector<std::vector<std::string_view>> byDate(keptDates.size());
            std::size_t start = 0;
            for (std::size_t k = 0; k < lineEnds.size(); ++k) {
                byDate[lineDate[k]].push_back(std::string_view(lineText).substr(start, lineEnds[k] - start));
                start = lineEnds[k];
            }
            if (context.linesByDate) {
                for (std::size_t d = 0; d < keptDates.size(); ++d) {
                    if (byDate[d].empty()) continue;
                    DateLines& lines = output.dateLines.emplace_back();
                    lines.key = keptDates[d];
                    lines.shown = shownDates[d];
                    lines.date = keptTyped[d];
                    for (std::size_t k = 0; k < byDate[d].size(); ++k) {
                        if (k > 0) lines.lines.append("\r\n");
                        lines.lines.append(byDate[d][k]);
                    }
                }
                return true;
            }
            // The marker closes a piece; the next piece follows it directly.
            for (std::size_t d = 0; d < keptDates.size(); ++d) {
                // A date with lines opens a piece; its typed date names the file.
                if (!byDate[d].empty()) output.pieceDates.emplace_back().date = keptTyped[d];
                GatherDataSameDate(byDate[d], shownDates[d], request.bList, text, context.errors);
                if (d % kEventEvery == 0 && StopPressed(context)) return false;
            }
        }
        TrimBlankLines(text, true, false);
        // A name or text that holds the marker splits the text elsewhere:
        // then the typed dates no longer match the pieces and are dropped.
        if (CountOf(text, kPieceMarker) != output.pieceDates.size()) output.pieceDates.clear();
        return true;
    });
}

// With a decimal comma the dots of the number columns become commas.
void ChangeDecimalSign(std::string& text, const QuoteFileLayout& layout) {
    if (layout.decimalDot) return;
    const std::array<bool, kOutputColumns>& numeric = layout.numberColumn;
    const std::string_view delimiter = layout.delimiter;
    if (delimiter.empty()) return;
    // One pass: count columns per line, turn dots of number columns into commas.
    std::size_t column = 0;
    for (std::size_t k = 0; k < text.size();) {
        if (text[k] == '\n') {
            column = 0;
            ++k;
            continue;
        }
        if (text.compare(k, delimiter.size(), delimiter) == 0) {
            ++column;
            k += delimiter.size();
            continue;
        }
        if (text[k] == '.' && column < kOutputColumns && numeric[column]) text[k] = ',';
        ++k;
    }
}

MarkedDots MarkedDotsIn(std::string_view text) {
    return MarkedDots{text.find("','") != std::string_view::npos, text.find("'.'") != std::string_view::npos};
}

// Codes written with a marked dot get their plain dot back.
void RestoreMarkedDots(std::string& text) { RestoreMarkedDots(text, MarkedDotsIn(text)); }

void RestoreMarkedDots(std::string& text, const MarkedDots& wholeText) {
    if (wholeText.asComma) {
        if (text.find("','") != std::string::npos) text = ReplaceAll(text, "','", ".");
    } else if (wholeText.asDot) {
        if (text.find("'.'") != std::string::npos) text = ReplaceAll(text, "'.'", ".");
    }
}

void ChangeDotsAndCommas(std::string& text, const Settings& settings, ErrorSink& errors) {
    Trap trap{"ConvertBas.ChangeDotsAndCommas"};
    GuardedVoid(errors, trap, [&] {
        if (!settings.bDecimalDot) {
            trap.checkpoint = 5;
            ChangeDecimalSign(text, QuoteFileLayoutOf(settings));
        }
        trap.checkpoint = 10;
        RestoreMarkedDots(text);
    });
}

void ChangeDotsAndCommas(std::string& text, const QuoteFileLayout& layout, ErrorSink& errors) {
    Trap trap{"ConvertBas.ChangeDotsAndCommas"};
    GuardedVoid(errors, trap, [&] {
        trap.checkpoint = 5;
        ChangeDecimalSign(text, layout);
        trap.checkpoint = 10;
        RestoreMarkedDots(text);
    });
}

std::string CleanUpContent(std::string text, const Settings& settings, ErrorSink& errors) {
    Trap trap{"ConvertBas.CleanUpContent"};
    return Guarded(errors, trap, std::string{}, [&] {
        TrimBlankLines(text, true, true);
        ChangeDotsAndCommas(text, settings, errors);
        return std::move(text);
    });
}

}  // namespace tv
