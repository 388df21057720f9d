#pragma once
// Market Stack: end-of-day and intraday bars as JSON, read by key; what is
// left of the allowance comes in an answer header.

#include <string>
#include <string_view>

#include "download/services/Service.h"

namespace tv {

inline constexpr DownloadSource kMarketstackSource{"marketstack"};

inline constexpr std::string_view kMktStackKeyPlaceholder = "yourMktStackKey";
inline constexpr std::string_view kUrlMktStackLatest =
    "/v2/intraday?access_key=yourMktStackKey&symbols=SYMBOL&limit=16&interval=30min";
inline constexpr std::string_view kUrlMktStackHistory =
    "/v2/eod?access_key=yourMktStackKey&limit=1000&symbols=SYMBOL&date_from=startDTM&date_to=sEndDTM";

// Historical quotes: every bar of the "data" array, adjusted values where
// there are any.
void ConvertMktStackFromJson(std::string& text, const Settings& settings, const DownloadRequest& request,
                             ErrorSink& errors, ConversionNotes* notes = nullptr);
// Latest quotes: the newest bar that has a close, one line per fund.
void ConvertMktStackToday(std::string& text, const Settings& settings, const DownloadRequest& request,
                          ErrorSink& errors, ConversionNotes* notes = nullptr);

extern const Service kMarketstackService;

}  // namespace tv
