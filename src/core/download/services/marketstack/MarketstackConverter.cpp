// Market Stack answers in JSON; every answer is parsed and read by key, so
// the order of the keys, text values holding commas and the layout of the
// JSON do not matter.

#include <nlohmann/json.hpp>

#include "download/services/ConverterFrame.h"
#include "download/services/marketstack/Marketstack.h"

namespace tv {
namespace {

using nlohmann::json;

constexpr std::string_view kMktStackTitles = ",Date,AdjOpen,AdjHigh,Low,AdjClose,AdjClose,Volume";

// The adjusted value when there is one, else the raw value.
bool AdjustedOrRaw(const json& record, const char* adjusted, const char* raw, std::string& out) {
    return JsonValueText(record, adjusted, out) || JsonValueText(record, raw, out);
}

// The "data" array of an answer, or null when the answer has none (an error
// object of the service).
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
                    if (!bar.is_object() || !JsonValueText(bar, "date", date)) continue;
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
                    if (!JsonValueText(bar, "date", date)) continue;
                    if (!JsonValueText(bar, "open", open)) open.clear();
                    if (!JsonValueText(bar, "high", high)) high.clear();
                    if (!JsonValueText(bar, "low", low)) low.clear();
                    if (!JsonValueText(bar, "last", close) && !JsonValueText(bar, "close", close)) close = "0";
                    if (!JsonValueText(bar, "volume", volume)) volume = "0";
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

}  // namespace tv
