// Converters of the services that answer in JSON: Market Stack (historical
// and latest quotes) and EODHD latest quotes when they come as JSON. Every
// answer is parsed and read by key, so the order of the keys, text values
// holding commas and the layout of the JSON do not matter.

#include <nlohmann/json.hpp>

#include "convert/CalendarDays.h"
#include "convert/Normalise.h"
#include "convert/RawRecords.h"
#include "convert/StandardText.h"
#include "convert/TextSteps.h"

namespace tv {
namespace {

using nlohmann::json;

constexpr std::string_view kMktStackTitles = ",Date,AdjOpen,AdjHigh,Low,AdjClose,AdjClose,Volume";

// The value of a key as the service wrote it; nothing for null or a missing key.
bool ValueText(const json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return false;
    if (it->is_string()) {
        out = it->get<std::string>();
        return !out.empty();
    }
    if (it->is_number()) {
        out = it->dump();
        return true;
    }
    return false;
}

// The adjusted value when there is one, else the raw value.
bool AdjustedOrRaw(const json& record, const char* adjusted, const char* raw, std::string& out) {
    return ValueText(record, adjusted, out) || ValueText(record, raw, out);
}

// The "data" array of a Market Stack answer, or null when the answer has
// none (an error object of the service).
const json* DataArray(const json& answer) {
    if (!answer.is_object()) return nullptr;
    const auto it = answer.find("data");
    if (it == answer.end() || !it->is_array()) return nullptr;
    return &*it;
}

std::string MktStackHeader(const JsonRecord& record) {
    std::string header;
    header.append(record.name).append(",").append(record.code).append(kMktStackTitles);
    return header;
}

}  // namespace

void ConvertMktStackFromJson(std::string& text, const Settings& settings, const DownloadRequest&, ErrorSink& errors,
                             ConversionNotes* notes) {
    Trap trap{"ConvertBas.ConvertMktStackFromJson"};
    GuardedVoid(errors, trap, [&] {
        trap.checkpoint = 5;
        StandardTextBuilder builder(settings.bAllInOne, settings.bAscendingDates, false, text.size() / 2, notes);
        std::string date, open, high, low, close, volume;
        WalkRawText(
            text,
            [&](const JsonRecord& record) {
                const json answer = json::parse(record.json, nullptr, false);
                const json* data = DataArray(answer);
                if (!data) return;
                builder.Header(MktStackHeader(record));
                for (const json& bar : *data) {
                    if (!bar.is_object() || !ValueText(bar, "date", date)) continue;
                    // A price that is missing leaves the bar out, noted.
                    if (!AdjustedOrRaw(bar, "adj_open", "open", open)) open.clear();
                    if (!AdjustedOrRaw(bar, "adj_high", "high", high)) high.clear();
                    if (!AdjustedOrRaw(bar, "adj_low", "low", low)) low.clear();
                    if (!AdjustedOrRaw(bar, "adj_close", "close", close)) close.clear();
                    if (!AdjustedOrRaw(bar, "adj_volume", "volume", volume)) volume.clear();
                    builder.Quote(date, open, high, low, close, volume);
                }
            },
            [](std::string_view) {});
        trap.checkpoint = 10;
        text = builder.Finish();
    });
}

void ConvertMktStackToday(std::string& text, const Settings&, const DownloadRequest&, ErrorSink& errors,
                          ConversionNotes* notes) {
    Trap trap{"ConvertBas.ConvertMktStackToday"};
    GuardedVoid(errors, trap, [&] {
        trap.checkpoint = 5;
        // One line per fund: no grouping, whatever the file layout.
        StandardTextBuilder builder(false, false, false, 256, notes);
        std::string date, open, high, low, close, volume;
        WalkRawText(
            text,
            [&](const JsonRecord& record) {
                const json answer = json::parse(record.json, nullptr, false);
                const json* data = DataArray(answer);
                if (!data) return;
                // The newest bar that has a close; a fund whose bars all lack
                // one gives nothing.
                for (const json& bar : *data) {
                    if (!bar.is_object()) continue;
                    const auto closeIt = bar.find("close");
                    if (closeIt != bar.end() && closeIt->is_null()) continue;
                    if (!ValueText(bar, "date", date)) continue;
                    if (!ValueText(bar, "open", open)) open.clear();
                    if (!ValueText(bar, "high", high)) high.clear();
                    if (!ValueText(bar, "low", low)) low.clear();
                    if (!ValueText(bar, "last", close) && !ValueText(bar, "close", close)) close = "0";
                    if (!ValueText(bar, "volume", volume)) volume = "0";
                    builder.Header(MktStackHeader(record));
                    builder.Quote(date, open, high, low, close, volume);
                    break;
                }
            },
            [](std::string_view) {});
        trap.checkpoint = 10;
        text = builder.Finish();
    });
}

// EODHD real-time answers in JSON: one object, or an array of objects, with
// the keys of its CSV layout and the time stamp in seconds since 1970.
void AppendEodHdJsonQuotes(StandardTextBuilder& builder, const JsonRecord& record) {
    const json answer = json::parse(record.json, nullptr, false);
    if (answer.is_discarded()) return;
    std::string header;
    header.append(record.name).append(",").append(record.code).append(",date,open,high,low,close,close,volume");
    bool headerWritten = false;
    std::string open, high, low, close, volume;
    auto one = [&](const json& quote) {
        if (!quote.is_object()) return;
        const auto stamp = quote.find("timestamp");
        if (stamp == quote.end() || !stamp->is_number_integer()) return;  // "NA": no quote
        // A price that is missing leaves the quote out, noted.
        if (!ValueText(quote, "close", close)) close.clear();
        if (!ValueText(quote, "open", open)) open.clear();
        if (!ValueText(quote, "high", high)) high.clear();
        if (!ValueText(quote, "low", low)) low.clear();
        if (close == "NA") return;  // no quote for this code
        // A quote without a volume has volume 0; a volume that is there must be a number.
        const auto volumeIt = quote.find("volume");
        if (volumeIt == quote.end() || volumeIt->is_null())
            volume = "0";
        else if (!ValueText(quote, "volume", volume))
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

}  // namespace tv
