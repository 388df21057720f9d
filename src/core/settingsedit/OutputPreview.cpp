/*
 * Builds the preview lines of the settings dialog. It gives an empty list when the column layout
 * fails CheckColumns or no delimiter is set. Otherwise each sample quote goes through the run's
 * own helpers inside Guarded: layout, date parsing, line building, delimiter and decimal sign. The
 * lines then follow the file's date order, and a header, when added, takes one of the three lines.
 */
#include "settingsedit/OutputPreview.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "convert/Dates.h"
#include "convert/OutputFormat.h"
#include "convert/OutputLayout.h"
#include "convert/OutputLines.h"
#include "convert/TextScan.h"
#include "base/Guarded.h"
#include "settingsedit/OutputLayoutRules.h"

namespace tv {
namespace {

// Standard quote lines: date, open, high, low, close, close again, volume.
constexpr std::array<std::string_view, 3> kSampleQuotes = {
    "2024-03-04,880.5,884.2,871.3,878.9,878.9,512300",
    "2024-03-05,879.1,893.7,877.0,891.4,891.4,604150",
    "2024-03-06,892.0,899.8,888.6,897.25,897.25,487920",
};
constexpr std::string_view kSampleName = "ASML Holding";
constexpr std::string_view kSampleCode = "ASML.AS";

}  // namespace

std::vector<std::string> PreviewLines(const Settings& settings) {
    if (!CheckColumns(settings.strOutputFormat).ok() || settings.strDelimiter.empty()) return {};
    NullErrorSink errors;
    Trap trap{"OutputPreview.PreviewLines"};
    return Guarded(errors, trap, std::vector<std::string>{}, [&] {
        const QuoteFileLayout layout = QuoteFileLayoutOf(settings);
        if (!layout.dateLayout) return std::vector<std::string>{};  // a date format without a rule shows nothing
        std::string_view code = kSampleCode;
        // removeCodeExtension is stored as text, and only "1" cuts the code at its first dot, so
        // "X.Y" becomes "X"; with no dot, find gives npos and substr(0, npos) keeps the whole
        // code.
        if (settings.removeCodeExtension == "1") code = code.substr(0, code.find('.'));

        std::vector<std::string> quotes;
        std::vector<std::string_view> fields;
        for (std::string_view quote : kSampleQuotes) {
            SplitFields(quote, ',', fields);
            // One sample date that does not parse ends the whole preview empty, rather than
            // showing some of the lines.
            const std::optional<CivilDate> date = TypedQuoteDate(fields[0]);
            if (!date) return std::vector<std::string>{};
            std::string line = MakeOutputLine(fields, layout.columns, ShownDate(*date, layout), kSampleName, code);
            // The built line is taken to be comma-joined: each comma becomes the chosen delimiter,
            // and only then are dots and commas changed for the decimal sign.
            if (settings.strDelimiter != ",") line = ReplaceAll(line, ",", settings.strDelimiter);
            ChangeDotsAndCommas(line, layout, errors);
            quotes.push_back(std::move(line));
        }
        // The samples are listed in ascending date order; descending files get them reversed, so
        // the last sample comes first.
        if (!settings.bAscendingDates) std::reverse(quotes.begin(), quotes.end());

        std::vector<std::string> lines;
        if (settings.bAddHeader) lines.push_back(settings.strHeaderText);
        // The header counts toward the limit of three, so with a header only the first two quotes
        // in file order are shown.
        for (std::string& quote : quotes)
            if (lines.size() < 3) lines.push_back(std::move(quote));
        return lines;
    });
}

}  // namespace tv
