#pragma once
// The current time through a function, so tests can fix "now".

#include <chrono>
#include <functional>

namespace tv {

using Clock = std::function<std::chrono::system_clock::time_point()>;

inline Clock SystemClock() {
    return [] { return std::chrono::system_clock::now(); };
}

// Local calendar date and time of a moment.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;  // 0 Sunday ... 6 Saturday
};
LocalDateTime ToLocal(std::chrono::system_clock::time_point moment);

}  // namespace tv
