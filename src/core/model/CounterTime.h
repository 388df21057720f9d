#pragma once
// The time stamp of the Tiingo usage counter in settings.ini: the counter
// counts the requests of the last hour and starts again after that.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// The time stamp stored under "Tiingo Time Counter" ("2024-03-13 12:00:00").
std::string CounterTimeText(std::chrono::system_clock::time_point moment);
std::optional<std::chrono::system_clock::time_point> ParseCounterTime(std::string_view text);

// True when the stored Tiingo counter is older than an hour and starts at 0 again.
// Throws AppError 13 when the stored time is neither empty, "0" nor a time.
bool TiingoCounterExpired(std::string_view storedTime, std::chrono::system_clock::time_point now);

// True when the counters were saved on the local day of now. A count kept
// per day (EODHD's) from another day, or saved at a time not known, is not
// today's.
bool CountersSavedToday(std::string_view storedTime, std::chrono::system_clock::time_point now);

}  // namespace tv
