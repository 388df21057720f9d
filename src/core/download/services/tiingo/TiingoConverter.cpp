// Tiingo answers in CSV: daily prices with adjusted values, or IEX latest
// quotes at fixed field positions.

#include <algorithm>
#include <vector>

#include "convert/TextScan.h"
#include "download/services/ConverterFrame.h"
#include "download/services/tiingo/Tiingo.h"

namespace tv {

// One converter serves both kinds of answer: request.latestQuotes picks the IEX field positions,
// otherwise the daily price positions are used.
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
        const std::size_t date = request.latestQuotes ? 8 : 0, open = request.latestQuotes ? 11 : 9,
                          high = request.latestQuotes ? 5 : 7, low = request.latestQuotes ? 9 : 8, close = 6,
                          volume = request.latestQuotes ? 16 : 10;
        // needed is one past the highest position read, but at least 7. Daily prices give 10+1 =
        // 11 and IEX quotes give 16+1 = 17, so a shorter line cannot index past its fields.
        const std::size_t needed = std::max<std::size_t>(7, std::max({date, open, high, low, close, volume}) + 1);
        // A line with ",date," or ",askPrice," starts a new fund header, so daily and IEX answers
        // can share one text.
        WalkCsv(
            text,
            [](std::string_view line) { return ContainsNoCase(line, ",date,") || ContainsNoCase(line, ",askPrice,"); },
            [&](std::string_view line) {
                builder.scratch.assign(NameAndCode(line));
                // The titles are fixed because the values are taken by position, not by title.
                builder.scratch.append(",Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume");
                builder.Header(builder.scratch);
            },
            [&](std::string_view line) {
                splitter.Split(line, fields);
                if (fields.size() < needed) {
                    // A short line is kept as an empty quote line, not dropped.
                    builder.Data(kEmptyQuoteLine);
                    return;
                }
                // Position 6 is the close in both layouts.
                builder.Quote(fields[date], fields[open], fields[high], fields[low], fields[close], fields[volume]);
            });
        trap.checkpoint = 10;
        text = builder.Finish();
    });
}

}  // namespace tv
