/*
 * Tests the day-number calendar helpers, with 1899-12-30 as day 0. DayNumberFromCivil and
 * CivilFromDayNumber convert dates both ways, and WeekdayOf reads a weekday from a day number.
 * ParseIsoDate and FormatIsoDate read and write strict YYYY-MM-DD text, DaysInMonth gives month
 * lengths, and TodayFrom turns a clock into a source of today's day number.
 */
#include "base/DayNumber.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tv {
namespace {

TEST(DayNumberTest, CountsDaysSince18991230) {
    struct Case {
        int y, m, d;
        long number;
        int weekday;
    };
    // Weekdays count from 0 on Sunday, as the 2024-03-03 case shows. 1900-03-01 is 61 because
    // 1900-01-01 is 2, and 2 + 31 + 28 = 61, since 1900 is not a leap year. Dates before the start
    // get negative numbers.
    const Case cases[] = {
        {1899, 12, 30, 0, 6},    {1899, 12, 31, 1, 0},    {1900, 1, 1, 2, 1},     {1900, 3, 1, 61, 4},
        {2000, 2, 29, 36585, 2}, {2019, 1, 21, 43486, 1}, {2024, 3, 3, 45354, 0}, {1800, 1, 1, -36522, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(DayNumberFromCivil(c.y, c.m, c.d), c.number);
        const CivilDate back = CivilFromDayNumber(c.number);
        EXPECT_EQ(back.year, c.y);
        EXPECT_EQ(back.month, c.m);
        EXPECT_EQ(back.day, c.d);
        EXPECT_EQ(WeekdayOf(c.number), c.weekday);
    }
    // A round trip over about ten thousand years, every 997th day, on both sides of day 0.
    for (long n = -800000; n < 3000000; n += 997) EXPECT_EQ(DayNumberFromCivil(CivilFromDayNumber(n)), n);
}

TEST(DayNumberTest, OnlyRealDatesWrittenAsYyyyMmDdAreRead) {
    EXPECT_EQ(ParseIsoDate("2019-01-21"), 43486);
    EXPECT_EQ(ParseIsoDate("2024-02-29"), DayNumberFromCivil(2024, 2, 29));
    // Each of these breaks a rule: zero padding, real month and day ranges, a year above 0000, and
    // a whole string with no blanks, signs or other separators are all required.
    for (const char* bad : {"2023-02-29", "2019-1-21", "2019-01-1", "19-01-21", "2019-13-01", "2019-00-10",
                            "2019-04-31", "0000-01-01", "2019/01/21", "2019-01-21x", " 2019-01-21", "2019-01-21 ",
                            "abcd-ef-gh", "2019--01-21", "", "2019-01-2'", "+019-01-21"}) {
        EXPECT_FALSE(ParseIsoDate(bad).has_value()) << bad;
    }
    EXPECT_EQ(FormatIsoDate(43486), "2019-01-21");
    // Years under 1000 are padded to four digits.
    EXPECT_EQ(FormatIsoDate(DayNumberFromCivil(987, 6, 5)), "0987-06-05");
}

TEST(DayNumberTest, MonthLengths) {
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2024, 4), 30);
    EXPECT_EQ(DaysInMonth(2024, 12), 31);
    // A month out of range gives 0 rather than failing.
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(DayNumberTest, TodayFromAFixedClockIsItsLocalDate) {
    std::tm noon{};
    noon.tm_year = 2024 - 1900;
    // tm_mon counts from 0, so 2 is March. tm_isdst -1 lets mktime decide daylight saving time,
    // and noon keeps the local date well clear of midnight.
    noon.tm_mon = 2;
    noon.tm_mday = 4;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const auto moment = std::chrono::system_clock::from_time_t(std::mktime(&noon));
    const TodayClock today = TodayFrom([moment] { return moment; });
    EXPECT_EQ(today(), DayNumberFromCivil(2024, 3, 4));
}

}  // namespace
}  // namespace tv
