/*
 * Splits a moment into local calendar fields.
 */
#include "base/Clock.h"

#include <ctime>

namespace tv {

LocalDateTime ToLocal(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm parts{};
    ::localtime_r(&seconds, &parts);
    // tm counts years from 1900 and months from 0; tm_wday already matches 0 for Sunday.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

}  // namespace tv
