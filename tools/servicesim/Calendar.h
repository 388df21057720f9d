#pragma once
// Calendar days for the imitation: day numbers since 1970-01-01, the
// weekday rule (quotes exist on Monday to Friday only) and date texts.

#include <optional>
#include <string>
#include <string_view>

namespace servicesim {

// Days since 1970-01-01.
using Day = long;

std::optional<Day> ParseIsoDate(std::string_view text);  // "yyyy-mm-dd"
std::string IsoDate(Day day);                            // "yyyy-mm-dd"
bool IsTradingDay(Day day);                              // Monday to Friday
Day LastTradingDayOnOrBefore(Day day);
Day PreviousTradingDay(Day day);
Day TodayUtc();
long long UnixSeconds(Day day, int hour = 0, int minute = 0);

}  // namespace servicesim
