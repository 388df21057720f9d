// EODHD answers: historical CSV in the standard column order; real-time
// quotes as CSV (code, time stamp, GMT offset, open, high, low, close,
// volume, ...) or as JSON with the same keys.

#include <vector>

#include <nlohmann/json.hpp>

#include "base/TextLines.h"
#include "convert/CalendarDays.h"
#include "convert/TextScan.h"
#include "download/services/ConverterFrame.h"
#include "download/services/eodhd/Eodhd.h"

namespace tv {
namespace {

using nlohmann::json;

constexpr std::string_view kEodHdTitles = ",date,open,high,low,close,close,volume";

// Real-time answers in JSON: one object, or an array of objects, with the
// keys of the CSV layout and the time stamp in seconds since 1970.
void AppendJsonQuotes(StandardTextBuilder& builder, const JsonRecord& record) {
    const json answer = json::parse(record.json, nullptr, false);
    if (answer.is_discarded()) return;
    std::string header;
    header.append(record.name).append(",").append(record.code).append(kEodHdTitles);
    bool headerWritten = false;
    std::string open, high, low, close, volume;
    auto one = [&](const json& quote) {
        if (!quote.is_object()) return;
        const auto stamp = quote.find("timestamp");
        if (stamp == quote.end() || !stamp->is_number_integer()) return;  // "NA": no quote
        // A price that is missing leaves the quote out, noted.
        if (!JsonValueText(quote, "close", close)) close.clear();
        if (!JsonValueText(quote, "open", open)) open.clear();
        if (!JsonValueText(quote, "high", high)) high.clear();
        if (!JsonValueText(quote, "low", low)) low.clear();
        if (close == "NA") return;  // no quote for this code
        // A quote without a volume has volume 0; a volume that is there must be a number.
        const auto volumeIt = quote.find("volume");
        if (volumeIt == quote.end() || volumeIt->is_null())
            volume = "0";
        else if (!JsonValueText(quote, "volume", volume))
            volume.clear();
        if (!headerWritten) {
            builder.Header(header);
            headerWritten = true;
        }
        builder.Quote(IsoDateOfUnixSeconds(stamp->get<long long>()), open, high, low, close, volume);
    };
    if (answer.is_array())
        for (const json& quote : answer) one(quote);
    else
        one(answer);
}

}  // namespace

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
                AppendJsonQuotes(builder, record);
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

void ConvertEodHdHistory(std::string& text, const Settings&, const DownloadRequest&, ErrorSink& errors,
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

}  // namespace tv
