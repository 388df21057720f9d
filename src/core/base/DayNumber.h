#pragma once
// Calendar dates as day numbers: whole days since 1899-12-30, the count the
// program has always used for its dates (day 0 is a Saturday). Small helpers
// to go between day numbers, calendar dates and "yyyy-mm-dd" text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Clock.h"

namespace tv {

struct CivilDate {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidCivilDate(int year, int month, int day);

// The day number of a calendar date (the date must be valid).
long DayNumberFromCivil(int year, int month, int day);
long DayNumberFromCivil(const CivilDate& date);
CivilDate CivilFromDayNumber(long dayNumber);

// 0 for Sunday up to 6 for Saturday.
int WeekdayOf(long dayNumber);

// "yyyy-mm-dd".
std::string FormatIsoDate(long dayNumber);

// A real date written exactly as "yyyy-mm-dd" (four, two and two digits),
// or nothing.
std::optional<long> ParseIsoDate(std::string_view text);

// Today's date on the local clock, as a day number.
long LocalToday();

// Where "today" comes from; tests fix it.
using TodayClock = std::function<long()>;

// The local clock.
TodayClock LocalClock();

// Today's local date as the given clock tells it.
TodayClock TodayFrom(Clock clock);

}  // namespace tv
