#include "model/CounterTime.h"

#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "base/Clock.h"
#include "base/Guarded.h"
#include "base/TextLines.h"

namespace tv {

std::string CounterTimeText(std::chrono::system_clock::time_point moment) {
    const LocalDateTime t = ToLocal(moment);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::optional<std::chrono::system_clock::time_point> ParseCounterTime(std::string_view text) {
    std::tm parts{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    const std::string copy(TrimBlanks(text));
    const int fields =
        std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &tail);
    if (fields != 6 && fields != 3) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

bool CounterOlderThanAnHour(std::string_view storedTime, std::chrono::system_clock::time_point now) {
    const std::string_view text = TrimBlanks(storedTime);
    if (text.empty() || text == "0") return false;
    const auto saved = ParseCounterTime(text);
    if (!saved) throw AppError(13, fmt::format("Type mismatch: \"{}\" is not a date and time", text));
    return now - *saved > std::chrono::seconds(3600);
}

bool CountersSavedToday(std::string_view storedTime, std::chrono::system_clock::time_point now) {
    const auto saved = ParseCounterTime(storedTime);
    if (!saved) return false;
    const LocalDateTime then = ToLocal(*saved);
    const LocalDateTime today = ToLocal(now);
    return then.year == today.year && then.month == today.month && then.day == today.day;
}

}  // namespace tv
