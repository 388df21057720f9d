#pragma once
// The download sources: their names in the settings and on the command line,
// their option buttons and flags. Exactly one source flag of the request is
// true at a time. MarketWatch is known by its command-line code only so that
// the program can say it is not available; it cannot be selected.

#include <array>
#include <string_view>

#include "model/DownloadRequest.h"

namespace tv {

// In the order the program tests the sources wherever it branches on them.
enum class DownloadSource { None, AlphaVantage, Tiingo, MarketData, MarketStack, EodHd, MarketWatch };

struct SourceInfo {
    DownloadSource source;
    std::string_view displayName;      // "Alpha Vantage"
    std::string_view settingName;      // value of DlSource; empty when none
    std::string_view commandLineCode;  // "av"
    std::string_view optionButton;     // "optAlphaV"
    bool offered;                      // false: known, but not available in this program
};

// Every source in test order.
const std::array<SourceInfo, 6>& SourceTable();

const SourceInfo* FindSource(DownloadSource source);
// By command-line code (trimmed, any case) or settings name (exact).
const SourceInfo* FindSourceByCommandLineCode(std::string_view code);
const SourceInfo* FindSourceBySettingName(std::string_view name);

// The selected source of the request, in test order; None when no flag is set.
DownloadSource SelectedSource(const DownloadRequest& request);

// Sets the flag of the source and clears the others (None clears all).
void SetSource(DownloadRequest& request, DownloadSource source);

// The source flag of the request for a source (None and MarketWatch have
// none besides bMktWatch).
bool SourceFlag(const DownloadRequest& request, DownloadSource source);

// Selects the source named by the DlSource setting; any other value selects
// nothing and leaves the flags alone. True when a source was selected.
bool SelectSourceBySettingName(std::string_view name, DownloadRequest& request);

}  // namespace tv
