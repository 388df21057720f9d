#pragma once
// The time the usage counters were saved, as settings.ini keeps it: a count
// kept per hour starts again an hour after it, one kept per day on the next
// day.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// The time stamp as stored ("2024-03-13 12:00:00").
std::string CounterTimeText(std::chrono::system_clock::time_point moment);
std::optional<std::chrono::system_clock::time_point> ParseCounterTime(std::string_view text);

// True when counters saved at the stored time are older than an hour, so
// that a count kept per hour starts at 0 again.
// Throws AppError 13 when the stored time is neither empty, "0" nor a time.
bool CounterOlderThanAnHour(std::string_view storedTime, std::chrono::system_clock::time_point now);

// True when the counters were saved on the local day of now. A count kept
// per day from another day, or saved at a time not known, is not
// today's.
bool CountersSavedToday(std::string_view storedTime, std::chrono::system_clock::time_point now);

}  // namespace tv
