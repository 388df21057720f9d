// Alpha Vantage answers in CSV with a "timestamp,open,..." title line; its
// latest quotes are the day's 15-minute bars.

#include <vector>

#include "convert/CalendarDays.h"
#include "convert/DailyBar.h"
#include "convert/TextScan.h"
#include "download/services/ConverterFrame.h"
#include "download/services/alphavantage/AlphaVantage.h"

namespace tv {

// A title line containing "timestamp,open" is always kept, and a line with no comma is always
// dropped before any date is read. The date is the first field with any surrounding quotes
// removed, and a field with fewer than two dashes is dropped without a report.
bool KeepLine(std::string_view line, const DownloadRequest& request, ErrorSink& errors) {
    if (line.find("timestamp,open") != std::string_view::npos) return true;
    if (line.find(',') == std::string_view::npos) return false;
    Trap trap{"ConvertBas.KeepLine"};
    // The trap carries at most the first 64 characters of the line as its details.
    trap.details = std::string(line.substr(0, 64));
    return Guarded(errors, trap, false, [&] {
        std::string_view date = line.substr(0, line.find(','));
        if (date.size() >= 2 && date.front() == '"' && date.back() == '"') date = date.substr(1, date.size() - 2);
        if (CountChar(date, '-') < 2) return false;
        date = date.substr(0, date.find(' '));  // the day may be followed by a time of day
        const auto day = DayNumberOfIsoDate(date);
        // Only a field that looks like a date (two dashes) but does not parse is reported.
        if (!day) throw AppError(13, "Type mismatch: no date in '" + std::string(date) + "'");
        if (*day > request.lEndDate) return false;
        // For latest quotes, lines before the start date stay: with start day 100, a bar on day 98
        // is dropped for historical quotes but kept for latest ones.
        return *day >= request.lStartDate || request.latestQuotes;
    });
}

// The first line is always taken as the title line, even without "timestamp,open", and it sets the
// column positions. Historical lines go straight to AddOhlcv. Latest bars are collected in `day`
// and written as one line only at the next title line or at the end.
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
        // The day's line is built in builder.scratch and passed to Data only when TakeLine
        // produced text; an empty day writes nothing.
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
                // A later title line starts another fund's answer, so the pending day is closed
                // first and bars of two funds never merge.
                if (line.find("timestamp,open") != std::string_view::npos) {
                    finishDay();
                    columns = ColumnsFromTitles(line);
                    builder.Header(line);
                    return;
                }
                if (request.latestQuotes) {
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
        // The last fund's day has no title line after it, so it is written here, before Finish
        // builds the text.
        finishDay();
        trap.checkpoint = 10;
        // The raw text is replaced only after every line has been walked.
        text = builder.Finish();
    });
}

}  // namespace tv
