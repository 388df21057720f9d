#pragma once
// What the fuzz targets share: a user interface that shows nothing, a
// scratch folder of their own under the system's temporary folder, and the
// conversion of a raw download for one data service.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "model/DownloadRequest.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "convert/CalendarDays.h"
#include "convert/Dates.h"
#include "convert/Normalise.h"
#include "convert/OutputFiles.h"
#include "convert/OutputLines.h"

namespace fuzz {

// A folder made once per process, ending in "/"; removed when the process ends.
inline const std::string& ScratchFolder() {
    // Never destroyed, so the exit handler can still read it.
    static const std::string* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tallyvane-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return new std::string(pattern + "/");
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          std::filesystem::remove_all(*folder, ignored);
                                      }) == 0;
    (void)removedAtExit;
    return *folder;
}

// Empties the scratch folder, so nothing piles up between inputs.
inline void ClearScratchFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

enum class Source { Tiingo, AV, MktData, MktStack, EodHd };

// The first byte of the input picks the run's options, the rest is the raw
// download: bit 0 latest quotes, bit 1 all in one file, bit 2 ascending
// dates, bit 3 one file per date (instead of per stock), bit 4 one fund
// (instead of a whole list), bits 5 to 7 the output date format.
inline void ConvertRawDownload(Source source, const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const std::uint8_t options = data[0];

    tv::DownloadRequest request;
    constexpr tv::DownloadSource kSources[] = {tv::kTiingoSource, tv::kAlphaVantageSource, tv::kMarketDataSource,
                                               tv::kMarketstackSource, tv::kEodhdSource};
    request.source = kSources[static_cast<int>(source)];
    request.latestQuotes = (options & 1) != 0;
    request.historical = !request.latestQuotes;
    request.bList = (options & 16) == 0;
    request.lStartDate = tv::DateSerial(2024, 1, 1);
    request.lEndDate = tv::DateSerial(2024, 12, 31);

    tv::Settings settings;
    settings.bAllInOne = (options & 2) != 0;
    settings.bAscendingDates = (options & 4) != 0;
    settings.bOneFilePerStock = !settings.bAllInOne && (options & 8) == 0;
    static constexpr std::size_t kDateFormats[] = {10, 18, 14, 0, 4, 15, 20, 22};  // a spread of the 23
    settings.strOutputDateFormat = std::string(tv::kOutputDateFormats[kDateFormats[options >> 5]]);

    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    tv::NullErrorSink errors;
    if (!tv::ConvertToStandardFormat(text, settings, request, errors)) return;
    // The standard quote text has no empty lines and no line break at either end.
    if (text.find("\r\n\r\n") != std::string::npos || text.starts_with("\r\n") || text.ends_with("\r\n")) std::abort();

    tv::SilentUserInterface ui;
    tv::OutputText output;
    if (!tv::ConvertToOutput(text, tv::ConvertContext{settings, request, ui, errors, nullptr}, output)) return;
    tv::SplitOutputPieces(std::move(output.text), settings);
}

}  // namespace fuzz
