// Market Data answers in CSV with a "Date,Open,High,Low,Close,Volume" title.

#include <vector>

#include "convert/TextScan.h"
#include "download/services/ConverterFrame.h"
#include "download/services/marketdata/MarketData.h"

namespace tv {

void ConvertMktData(std::string& text, const Settings& settings, const DownloadRequest&, ErrorSink& errors,
                    ConversionNotes* notes) {
    Trap trap{"ConvertBas.ConvertMktData"};
    GuardedVoid(errors, trap, [&] {
        trap.checkpoint = 5;
        StandardTextBuilder builder(settings.bAllInOne, settings.bAscendingDates, true, text.size(), notes);
        std::vector<std::string_view> fields;
        CsvFieldSplitter splitter;
        OhlcvColumns columns;
        // A line holding ",Date,Open," in any case counts as a title. Every other line is a data
        // line, read through the columns found in the last title before it.
        WalkCsv(
            text, [](std::string_view line) { return ContainsNoCase(line, ",Date,Open,"); },
            [&](std::string_view line) {
                // The columns are taken from this title, so the data lines after it are read by
                // title rather than by fixed position.
                columns = ColumnsFromTitles(line);
                // The title line names the seven standard columns.
                builder.scratch = ReplaceAll(line, ",Close,Volume", ",Close,Close,Volume");
                builder.Header(builder.scratch);
            },
            [&](std::string_view line) { AddOhlcv(builder, line, columns, splitter, fields); });
        trap.checkpoint = 10;
        // Finish's result replaces the raw answer in the same string.
        text = builder.Finish();
    });
}

}  // namespace tv
