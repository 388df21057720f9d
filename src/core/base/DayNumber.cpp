/*
 * Converts between day numbers counted from 1899-12-30, calendar dates and "yyyy-mm-dd" text.
 * Every conversion goes through DaysFromCivil or its inverse, which count from 1970-01-01, shifted
 * by kEpochOffset. The parser checks the digits and then the calendar date before converting. The
 * today helpers read the local date either from the system time or from an injected Clock.
 */
#include "base/DayNumber.h"

#include <ctime>

#include <fmt/format.h>

namespace tv {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's algorithm).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of the year, so January and February
    // belong to the previous year.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example 2000-03-01: y 2000, era 5, yoe 0, doy 0, doe 0, so 5 × 146097 − 719468 = 11017 days
    // after 1970-01-01.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// 1899-12-30 counted from 1970-01-01.
constexpr long kEpochOffset = -25569;

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int ToNumber(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

bool IsValidCivilDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

long DayNumberFromCivil(int year, int month, int day) {
    // Subtracting the negative offset adds 25569, so 1970-01-01 becomes day 25569 and 1899-12-30
    // becomes day 0.
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset;
}

long DayNumberFromCivil(const CivilDate& date) { return DayNumberFromCivil(date.year, date.month, date.day); }

CivilDate CivilFromDayNumber(long dayNumber) {
    // Shifts the count back to days since 0000-03-01, the base the inverse steps work from.
    long z = dayNumber + kEpochOffset + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long y = static_cast<long>(yoe) + era * 400 + (m <= 2);
    return CivilDate{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// The added 7 keeps a negative remainder positive and the 6 makes day 0 a Saturday; day 1 gives 14
// % 7 = 0, Sunday, and day -1 gives 12 % 7 = 5, Friday.
int WeekdayOf(long dayNumber) {
    // Day 0 (1899-12-30) was a Saturday.
    return static_cast<int>(((dayNumber % 7) + 7 + 6) % 7);
}

std::string FormatIsoDate(long dayNumber) {
    const CivilDate date = CivilFromDayNumber(dayNumber);
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::optional<long> ParseIsoDate(std::string_view text) {
    // Length and dash positions are checked first, so the substr calls below never run past the
    // text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return std::nullopt;
    const int y = ToNumber(year), m = ToNumber(month), d = ToNumber(day);
    // Rejects year 0, years above 9999 and dates such as "2023-02-29".
    if (!IsValidCivilDate(y, m, d)) return std::nullopt;
    return DayNumberFromCivil(y, m, d);
}

long LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DayNumberFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

TodayClock LocalClock() {
    return [] { return LocalToday(); };
}

TodayClock TodayFrom(Clock clock) {
    return [clock = std::move(clock)] {
        const LocalDateTime local = ToLocal(clock());
        return DayNumberFromCivil(local.year, local.month, local.day);
    };
}

}  // namespace tv
