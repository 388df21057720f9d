// Converters of the services that answer in CSV: Tiingo, Alpha Vantage,
// Market Data and EODHD. Each raw record starts with "name,code," in front of
// the service's column-title line; a record whose answer is JSON is a notice
// of the service (rate limit, unknown ticker, premium only), never data.

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/LargeText.h"
#include "base/TextLines.h"
#include "convert/CalendarDays.h"
#include "convert/CsvFields.h"
#include "convert/DailyBar.h"
#include "convert/Normalise.h"
#include "convert/RawRecords.h"
#include "convert/StandardText.h"
#include "convert/TextScan.h"
#include "convert/TextSteps.h"

namespace tv {
namespace {

constexpr std::string_view kEmptyQuoteLine = ",,,,,,";

// "name,code" of a header line (its first two fields).
std::string_view NameAndCode(std::string_view line) {
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return line;
    const std::size_t second = line.find(',', first + 1);
    return line.substr(0, second);
}

// Walks the lines of a CSV source: line 0 and every line isHeader accepts
// are header lines, all others data lines; JSON records are skipped.
template <typename IsHeader, typename OnHeader, typename OnData>
void WalkCsv(std::string_view text, IsHeader isHeader, OnHeader onHeader, OnData onData) {
    bool first = true;
    WalkRawText(
        text, [](const JsonRecord&) {},
        [&](std::string_view line) {
            if (first || isHeader(line)) {
                first = false;
                onHeader(line);
            } else {
                onData(line);
            }
        });
}

// Column positions of an OHLCV answer (service columns, date first).
struct OhlcvColumns {
    std::size_t date = 0, open = 1, high = 2, low = 3, close = 4, volume = 5;
};

// Finds the columns by their titles where the service sends them, so that a
// layout with extra columns (Alpha Vantage's adjusted series puts
// "adjusted_close" before "volume") is still read right; a missing title
// keeps the usual position.
OhlcvColumns ColumnsFromTitles(std::string_view headerLine) {
    OhlcvColumns columns;
    std::vector<std::string_view> titles;
    CsvFieldSplitter splitter;
    splitter.Split(headerLine, titles);
    for (std::size_t k = 2; k < titles.size(); ++k) {
        const std::string_view t = titles[k];
        const std::size_t at = k - 2;
        if (EqualsNoCase(t, "open"))
            columns.open = at;
        else if (EqualsNoCase(t, "high"))
            columns.high = at;
        else if (EqualsNoCase(t, "low"))
            columns.low = at;
        else if (EqualsNoCase(t, "close"))
            columns.close = at;
        else if (EqualsNoCase(t, "volume"))
            columns.volume = at;
    }
    return columns;
}

void AddOhlcv(StandardTextBuilder& builder, std::string_view line, const OhlcvColumns& c, CsvFieldSplitter& splitter,
              std::vector<std::string_view>& fields) {
    splitter.Split(line, fields);
    builder.Quote(FieldAt(fields, c.date), FieldAt(fields, c.open), FieldAt(fields, c.high), FieldAt(fields, c.low),
                  FieldAt(fields, c.close), FieldAt(fields, c.volume));
}

}  // namespace

void ConvertTiingo(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
                   ConversionNotes* notes) {
    Trap trap{"ConvertBas.ConvertTiingo"};
    GuardedVoid(errors, trap, [&] {
        trap.checkpoint = 5;
        StandardTextBuilder builder(settings.bAllInOne, settings.bAscendingDates, true, text.size(), notes);
        std::vector<std::string_view> fields;
        CsvFieldSplitter splitter;
        // Field positions of the daily prices (adjusted values) and of the
        // IEX latest quotes.
        const std::size_t date = request.bVandaag ? 8 : 0, open = request.bVandaag ? 11 : 9,
                          high = request.bVandaag ? 5 : 7, low = request.bVandaag ? 9 : 8, close = 6,
                          volume = request.bVandaag ? 16 : 10;
        const std::size_t needed = std::max<std::size_t>(7, std::max({date, open, high, low, close, volume}) + 1);
        WalkCsv(
            text,
            [](std::string_view line) { return ContainsNoCase(line, ",date,") || ContainsNoCase(line, ",askPrice,"); },
            [&](std::string_view line) {
                builder.scratch.assign(NameAndCode(line));
                builder.scratch.append(",Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume");
                builder.Header(builder.scratch);
            },
            [&](std::string_view line) {
                splitter.Split(line, fields);
                if (fields.size() < needed) {
                    builder.Data(kEmptyQuoteLine);
                    return;
                }
                builder.Quote(fields[date], fields[open], fields[high], fields[low], fields[close], fields[volume]);
            });
        trap.checkpoint = 10;
        text = builder.Finish();
    });
}

bool KeepLine(std::string_view line, const DownloadRequest& request, ErrorSink& errors) {
    if (line.find("timestamp,open") != std::string_view::npos) return true;
    if (line.find(',') == std::string_view::npos) return false;
    Trap trap{"ConvertBas.KeepLine"};
    trap.details = std::string(line.substr(0, 64));
    return Guarded(errors, trap, false, [&] {
        std::string_view date = line.substr(0, line.find(','));
        if (date.size() >= 2 && date.front() == '"' && date.back() == '"') date = date.substr(1, date.size() - 2);
        if (CountChar(date, '-') < 2) return false;
        date = date.substr(0, date.find(' '));  // the day may be followed by a time of day
        const auto day = DayNumberOfIsoDate(date);
        if (!day) throw AppError(13, "Type mismatch: no date in '" + std::string(date) + "'");
        if (*day > request.lEndDate) return false;
        return *day >= request.lStartDate || request.bVandaag;
    });
}

void ConvertAV(std::string& text, const Settings& settings, const DownloadRequest& request, ErrorSink& errors,
               ConversionNotes* notes) {
    Trap trap{"ConvertBas.ConvertAV"};
    GuardedVoid(errors, trap, [&] {
        trap.checkpoint = 5;
        StandardTextBuilder builder(settings.bAllInOne, settings.bAscendingDates, false, text.size(), notes);
        std::vector<std::string_view> fields;
        CsvFieldSplitter splitter;
        OhlcvColumns columns;
        bool first = true;
        // Latest quotes are the day's 15-minute bars: one daily line per fund.
        DailyBarOfNewestDate day;
        const auto finishDay = [&] {
            if (day.Empty()) return;
            builder.scratch.clear();
            day.TakeLine(builder.scratch);
            if (!builder.scratch.empty()) builder.Data(builder.scratch);
        };
        WalkRawText(
            text, [](const JsonRecord&) {},
            [&](std::string_view line) {
                if (first) {
                    first = false;
                    columns = ColumnsFromTitles(line);
                    builder.Header(line);
                    return;
                }
                if (!KeepLine(line, request, errors)) return;
                if (line.find("timestamp,open") != std::string_view::npos) {
                    finishDay();
                    columns = ColumnsFromTitles(line);
                    builder.Header(line);
                    return;
                }
                if (request.bVandaag) {
                    splitter.Split(line, fields);
                    // A bar with an unusable number is left out of the day.
                    if (!builder.NumbersUsable(FieldAt(fields, columns.date), FieldAt(fields, columns.open),
                                               FieldAt(fields, columns.high), FieldAt(fields, columns.low),
                                               FieldAt(fields, columns.close), FieldAt(fields, columns.volume)))
                        return;
                    day.Add(FieldAt(fields, columns.date), FieldAt(fields, columns.open), FieldAt(fields, columns.high),
                            FieldAt(fields, columns.low), FieldAt(fields, columns.close),
                            FieldAt(fields, columns.volume));
                    return;
                }
                AddOhlcv(builder, line, columns, splitter, fields);
            });
        finishDay();
        trap.checkpoint = 10;
        text = builder.Finish();
    });
}

void ConvertMktData(std::string& text, const Settings& settings, const DownloadRequest&, ErrorSink& errors,
                    ConversionNotes* notes) {
    Trap trap{"ConvertBas.ConvertMktData"};
    GuardedVoid(errors, trap, [&] {
        trap.checkpoint = 5;
        StandardTextBuilder builder(settings.bAllInOne, settings.bAscendingDates, true, text.size(), notes);
        std::vector<std::string_view> fields;
        CsvFieldSplitter splitter;
        OhlcvColumns columns;
        WalkCsv(
            text, [](std::string_view line) { return ContainsNoCase(line, ",Date,Open,"); },
            [&](std::string_view line) {
                columns = ColumnsFromTitles(line);
                // The title line names the seven standard columns.
                builder.scratch = ReplaceAll(line, ",Close,Volume", ",Close,Close,Volume");
                builder.Header(builder.scratch);
            },
            [&](std::string_view line) { AddOhlcv(builder, line, columns, splitter, fields); });
        trap.checkpoint = 10;
        text = builder.Finish();
    });
}

namespace {

constexpr std::string_view kEodHdTitles = ",date,open,high,low,close,close,volume";

}  // namespace

void AppendEodHdJsonQuotes(StandardTextBuilder& builder, const JsonRecord& record);  // JsonConverters.cpp

void ConvertEODHDLive(std::string& text, const Settings& settings, const DownloadRequest&, ErrorSink& errors,
                      ConversionNotes* notes) {
    Trap trap{"ConvertBas.ConvertEODHDLive"};
    GuardedVoid(errors, trap, [&] {
        trap.checkpoint = 5;
        StandardTextBuilder builder(settings.bAllInOne, settings.bAscendingDates, true, text.size(), notes);
        std::vector<std::string_view> fields;
        CsvFieldSplitter splitter;
        bool first = true;
        WalkRawText(
            text,
            [&](const JsonRecord& record) {
                first = false;
                AppendEodHdJsonQuotes(builder, record);
            },
            [&](std::string_view line) {
                if (first || ContainsNoCase(line, ",open,")) {
                    first = false;
                    builder.scratch.assign(NameAndCode(line));
                    builder.scratch.append(kEodHdTitles);
                    builder.Header(builder.scratch);
                    return;
                }
                // code, time stamp, GMT offset, open, high, low, close, volume, ...
                splitter.Split(line, fields);
                const std::string_view stamp = TrimBlanks(FieldAt(fields, 1));
                if (fields.size() < 8 || !IsDigits(stamp)) {
                    builder.Data(kEmptyQuoteLine);
                    return;
                }
                const std::string date = IsoDateOfUnixSeconds(LeadingNumber(stamp));
                builder.Quote(date, fields[3], fields[4], fields[5], fields[6], fields[7]);
            });
        trap.checkpoint = 10;
        text = builder.Finish();
    });
}

void ConvertEODHDHist(std::string& text, const Settings&, const DownloadRequest&, ErrorSink& errors,
                      ConversionNotes* notes) {
    Trap trap{"ConvertBas.ConvertEODHDHist"};
    GuardedVoid(errors, trap, [&] {
        // No regrouping: the lines keep the service's order.
        StandardTextBuilder builder(false, true, true, text.size(), notes);
        std::vector<std::string_view> fields;
        CsvFieldSplitter splitter;
        std::string line;
        WalkRawText(
            text, [](const JsonRecord&) {},
            [&](std::string_view raw) {
                if (ContainsNoCase(raw, ",date,")) {
                    builder.Header(raw);
                    return;
                }
                // Date, open, high, low, close, adjusted close, volume: the
                // numbers the output reads are checked; a line that passes
                // keeps its text (without quotes).
                splitter.Split(raw, fields);
                if (!builder.NumbersUsable(FieldAt(fields, 0), FieldAt(fields, 1), FieldAt(fields, 2),
                                           FieldAt(fields, 3), FieldAt(fields, 4), FieldAt(fields, 6)))
                    return;
                line.clear();
                for (std::size_t k = 0; k < fields.size(); ++k) {
                    if (k > 0) line.push_back(',');
                    line.append(k == 0 ? fields[k] : TrimBlanks(fields[k]));
                }
                builder.Data(line);
            });
        text = builder.Finish();
    });
}

void ConvertMktWatch(std::string&) {}

}  // namespace tv
