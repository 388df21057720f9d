#pragma once
// The request limits of the accounts, one row each: the settings key, the
// field, the value read when the key is missing from settings.ini, and the
// value an emptied limit box on the Accounts page stands for. The settings
// reader and the Accounts page both take their fallbacks from here.

#include <string_view>

#include "model/Settings.h"

namespace tv {

struct RateLimitKey {
    std::string_view name;         // the key in settings.ini
    long Settings::*field;         // where the value is kept
    std::string_view whenMissing;  // read when the key is absent
    long whenEmptyBox;             // an emptied limit box on the Accounts page
};

inline constexpr RateLimitKey kTiingoHourLimit{"Tiingo Hour Limit", &Settings::lTiingoHourLimit, "50", 50};
inline constexpr RateLimitKey kTiingoDayLimit{"Tiingo Day Limit", &Settings::lTiingoDayLimit, "1000", 1000};
inline constexpr RateLimitKey kAlphaVantageRateLimit{"Alpha Vantage Rate Limit", &Settings::lAlphaVantageRateLimit,
                                                     "25", 25};
// An emptied Market Data box has always stood for 0, while a file without
// the key reads 100.
inline constexpr RateLimitKey kMarketDataRateLimit{"Market Data Rate Limit", &Settings::lMarketDataRateLimit, "100", 0};
inline constexpr RateLimitKey kEodHdRateLimit{"EODHD Rate Limit", &Settings::lEodHdRateLimit, "20", 20};

// What a limit box's text means: its whole number, read by the settings
// reader's rule (base/Numbers.h), or the box's fallback when it holds none
// (empty, or not a number).
long RateLimitFromBox(const RateLimitKey& key, std::string_view text);

}  // namespace tv
