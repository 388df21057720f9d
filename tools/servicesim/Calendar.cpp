#include "Calendar.h"

#include <chrono>
#include <cstdio>

namespace servicesim {

namespace chr = std::chrono;

std::optional<Day> ParseIsoDate(std::string_view text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    const std::string copy(text.substr(0, 32));
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const chr::year_month_day date{chr::year{y}, chr::month{static_cast<unsigned>(m)},
                                   chr::day{static_cast<unsigned>(d)}};
    if (!date.ok()) return std::nullopt;
    return chr::sys_days{date}.time_since_epoch().count();
}

std::string IsoDate(Day day) {
    const chr::year_month_day date{chr::sys_days{chr::days{day}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

bool IsTradingDay(Day day) {
    const chr::weekday weekday{chr::sys_days{chr::days{day}}};
    return weekday != chr::Saturday && weekday != chr::Sunday;
}

Day LastTradingDayOnOrBefore(Day day) {
    while (!IsTradingDay(day)) --day;
    return day;
}

Day PreviousTradingDay(Day day) { return LastTradingDayOnOrBefore(day - 1); }

Day TodayUtc() { return chr::floor<chr::days>(chr::system_clock::now()).time_since_epoch().count(); }

long long UnixSeconds(Day day, int hour, int minute) {
    return static_cast<long long>(day) * 86400 + hour * 3600 + minute * 60;
}

}  // namespace servicesim
