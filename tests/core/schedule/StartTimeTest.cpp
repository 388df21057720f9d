/*
 * Tests the clock arithmetic of scheduled starts: seconds until a local clock time, the next such
 * time across summer-time changes, the start shown for a wait of hours and minutes, the limits and
 * arrow steps of the time boxes, reading the download time from settings text, and Countdown.
 * Tests that depend on the local zone use the StartTimeTest fixture. It switches the process to a
 * zone with summer time and restores the previous zone afterwards. The other tests use a
 * ManualClock, so time moves only when a test moves it.
 */
#include "schedule/StartTime.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace std::chrono_literals;

// Runs every test in a zone with summer time, so the daylight-saving cases
// mean the same on every machine.
class StartTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        // The old value is copied, since a later setenv may replace the string that getenv
        // returned.
        if (hadZone_) oldZone_ = old;
        ::setenv("TZ", "Europe/Amsterdam", 1);
        ::tzset();
    }
    void TearDown() override {
        // Restoring the exact earlier state, including having no TZ at all, keeps later tests in
        // the process on the machine's own zone.
        if (hadZone_)
            ::setenv("TZ", oldZone_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    static TimePoint Local(int year, int month, int day, int hour, int minute, int second) {
        std::tm parts{};
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        parts.tm_sec = second;
        // The value -1 lets mktime decide from the zone whether summer time applies, so a local
        // reading maps to the right instant on either side of a change.
        parts.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&parts));
    }
    static TimePoint Utc(int year, int month, int day, int hour, int minute) {
        std::tm parts{};
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        // timegm reads the fields as UTC, which gives the fixed instants the summer-time test
        // compares against.
        return std::chrono::system_clock::from_time_t(::timegm(&parts));
    }

private:
    bool hadZone_ = false;
    std::string oldZone_;
};

TEST_F(StartTimeTest, SecondsUntilTheNextClockTime) {
    struct Case {
        const char* what;
        TimePoint now;
        ClockTime start;
        long seconds;
    };
    // At 23:00:30 the next 22:45 is on the following day: 86400 less 930 seconds, which is 85470.
    // A start in the current minute counts as now, so at 22:45:20 the result is -20 rather than
    // almost a day. One minute later it is 86340.
    const Case cases[] = {
        {"later today", Local(2026, 6, 10, 10, 15, 0), {22, 45}, 12 * 3600 + 30 * 60},
        {"earlier in the day is tomorrow", Local(2026, 6, 10, 23, 0, 30), {22, 45}, 85470},
        {"this minute, at its start", Local(2026, 6, 10, 22, 45, 0), {22, 45}, 0},
        {"this minute, already past", Local(2026, 6, 10, 22, 45, 20), {22, 45}, -20},
        {"one minute ago is almost a day", Local(2026, 6, 10, 22, 46, 0), {22, 45}, 86400 - 60},
        {"midnight from late evening", Local(2026, 6, 10, 23, 59, 59), {0, 0}, 1},
        {"across the month end", Local(2026, 6, 30, 23, 30, 0), {0, 15}, 45 * 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondsUntil(c.now, c.start), c.seconds) << c.what;
    }
}

TEST_F(StartTimeTest, SummerTimeChangesDoNotShiftTheStart) {
    // The night of 29 March 2026 the clocks go from 02:00 to 03:00 (CET to
    // CEST); the night of 25 October 2026 from 03:00 back to 02:00.
    const TimePoint springEvening = Local(2026, 3, 28, 23, 0, 0);
    // In spring, 23:00 to 04:00 is five hours on the clock, but one hour is skipped, so four real
    // hours pass and 04:00 summer time is 02:00 UTC. In autumn an hour repeats, so six real hours
    // pass and 04:00 winter time is 03:00 UTC.
    EXPECT_EQ(NextLocalTime(springEvening, {4, 0}), Utc(2026, 3, 29, 2, 0));
    EXPECT_EQ(SecondsUntil(springEvening, {4, 0}), 4 * 3600);

    const TimePoint autumnEvening = Local(2026, 10, 24, 23, 0, 0);
    EXPECT_EQ(NextLocalTime(autumnEvening, {4, 0}), Utc(2026, 10, 25, 3, 0));
    EXPECT_EQ(SecondsUntil(autumnEvening, {4, 0}), 6 * 3600);

    // The next day's time keeps its clock reading after the change.
    const TimePoint springMorning = Local(2026, 3, 29, 9, 0, 0);
    // From 09:30 the day before the change, the next 09:00 is found as a clock reading. Adding
    // 86400 seconds to the day's 09:00 would instead land on 10:00.
    EXPECT_EQ(NextLocalTime(Local(2026, 3, 28, 9, 30, 0), {9, 0}), springMorning);
}

TEST_F(StartTimeTest, StartShownForAWait) {
    struct Case {
        TimePoint now;
        int hours, minutes;
        ClockTime shown;
    };
    // A wait of 30 hours from 10:15 shows 16:15, a zero wait shows the current time, and a wait
    // past midnight wraps the hour. The last case counts the wait in real time. Two hours after
    // 01:30 winter time crosses the skipped hour, so the clock shows 04:30 rather than 03:30.
    const Case cases[] = {
        {Local(2026, 6, 10, 10, 15, 0), 30, 0, {16, 15}},
        {Local(2026, 6, 10, 10, 15, 0), 0, 0, {10, 15}},
        {Local(2026, 6, 10, 23, 50, 0), 0, 15, {0, 5}},
        {Local(2026, 6, 10, 10, 45, 0), 1, 30, {12, 15}},
        // Two hours after 01:30 on the night the clocks go forward is 04:30.
        {Local(2026, 3, 29, 1, 30, 0), 2, 0, {4, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartAfterWait(c.now, c.hours, c.minutes), c.shown) << c.hours << "h" << c.minutes;
    }
}

TEST(TimeBoxes, ValueLimitAndArrowSteps) {
    struct Case {
        TimeBox box;
        int typed, limited;
        int upFrom, up;
        int downFrom, down;
    };
    // Each row gives a box, a typed value and its limited result, then an up step and a down step.
    // Typing out of range resets the start hour, start minute and wait hours to 0, but caps wait
    // minutes at 59. Stepping up from the top value gives 0 in each of these boxes. Stepping down
    // from 0 gives 59 in both minute boxes and stays at 0 in both hour boxes.
    const Case cases[] = {
        {TimeBox::StartHour, 30, 0, 23, 0, 0, 0},    {TimeBox::StartHour, 23, 23, 5, 6, 5, 4},
        {TimeBox::StartMinute, 60, 0, 59, 0, 0, 59}, {TimeBox::WaitHours, 101, 0, 100, 0, 0, 0},
        {TimeBox::WaitHours, 100, 100, 7, 8, 7, 6},  {TimeBox::WaitMinutes, 75, 59, 59, 0, 0, 59},
    };
    for (const Case& c : cases) {
        const int box = static_cast<int>(c.box);
        EXPECT_EQ(LimitBoxValue(c.box, c.typed), c.limited) << "box " << box;
        EXPECT_EQ(StepBoxValue(c.box, c.upFrom, true), c.up) << "box " << box;
        EXPECT_EQ(StepBoxValue(c.box, c.downFrom, false), c.down) << "box " << box;
    }
}

TEST(TimeBoxes, TextValues) {
    // Only the leading digits are read, empty text gives 0, and an overlong number is capped at
    // one million.
    EXPECT_EQ(BoxValue(""), 0);
    EXPECT_EQ(BoxValue("07"), 7);
    EXPECT_EQ(BoxValue("12x"), 12);
    EXPECT_EQ(BoxValue("99999999999999999999"), 1'000'000);
}

TEST(DownloadTime, ReadFromTheSettingsText) {
    struct Case {
        const char* text;
        ClockTime time;
    };
    // The text is hour,minute. A missing minute gives 0, spaces are allowed and a third field is
    // ignored. Out-of-range or non-numeric text gives 00:00 as a whole. FormatClockTime gives five
    // characters with leading zeros for each result here.
    const Case cases[] = {
        {"22,45", {22, 45}}, {"7", {7, 0}},     {"7,", {7, 0}},  {" 8, 5", {8, 5}},
        {"", {0, 0}},        {"25,70", {0, 0}}, {"x,y", {0, 0}}, {"23,30,10", {23, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDownloadTime(c.text), c.time) << c.text;
        EXPECT_EQ(FormatClockTime(ParseDownloadTime(c.text)).size(), 5u);
    }
    EXPECT_EQ(FormatClockTime({7, 5}), "07:05");
}

// A clock the test moves by hand.
struct ManualClock {
    TimePoint now = std::chrono::system_clock::from_time_t(1'780'000'000);
    // The returned clock reads now through this pointer, so the ManualClock must outlive every
    // Countdown made from it.
    Clock AsClock() {
        return [this] { return now; };
    }
};

TEST(Countdown, CountsAgainstTheWallClock) {
    ManualClock clock;
    const Countdown wait = CountdownForSeconds(clock.AsClock(), 3600);
    EXPECT_EQ(wait.RemainingSeconds(), 3600);
    // The maximum is one more than the seconds waited, and the value is the maximum less the
    // seconds remaining. At the start that is 3601 - 3600 = 1, and two seconds later 3601 - 3598 =
    // 3.
    EXPECT_EQ(wait.ProgressMaximum(), 3601);
    EXPECT_EQ(wait.ProgressValue(), 1);

    clock.now += 500ms;  // part of a second still counts as a second left
    EXPECT_EQ(wait.RemainingSeconds(), 3600);
    clock.now += 1500ms;
    EXPECT_EQ(wait.RemainingSeconds(), 3598);
    EXPECT_EQ(wait.ProgressValue(), 3);

    // The computer slept past the end: the wait is over at the next look.
    clock.now += 5h;
    EXPECT_TRUE(wait.Finished());
    EXPECT_EQ(wait.RemainingSeconds(), 0);
    EXPECT_EQ(wait.ProgressValue(), wait.ProgressMaximum());
}

TEST(Countdown, ShortestWaitIsOneSecond) {
    ManualClock clock;
    // A wait of zero is raised to one second, so the countdown is not finished until the clock
    // moves by a second.
    const Countdown wait = CountdownForSeconds(clock.AsClock(), 0);
    EXPECT_EQ(wait.RemainingSeconds(), 1);
    EXPECT_FALSE(wait.Finished());
    clock.now += 1s;
    EXPECT_TRUE(wait.Finished());
}

TEST(Countdown, ClockSetBackKeepsTheBarInRange) {
    ManualClock clock;
    const Countdown wait = CountdownForSeconds(clock.AsClock(), 10);
    clock.now -= 1h;
    // With the clock an hour before the start, the value stays at 0 instead of dropping below the
    // bar's range.
    EXPECT_EQ(wait.ProgressValue(), 0);
    EXPECT_FALSE(wait.Finished());
}

TEST_F(StartTimeTest, CountdownUntilAClockTimeReachedThisMinuteEndsAtOnce) {
    ManualClock clock;
    clock.now = Local(2026, 6, 10, 22, 45, 20);
    // The current minute gives SecondsUntil a negative result, which finishes the countdown at
    // once. One minute earlier waits until the next day: 86400 less the 80 seconds since 22:44:00.
    EXPECT_TRUE(CountdownUntil(clock.AsClock(), {22, 45}).Finished());

    const Countdown tomorrow = CountdownUntil(clock.AsClock(), {22, 44});
    EXPECT_EQ(tomorrow.RemainingSeconds(), 86400 - 80);
}

}  // namespace
}  // namespace tv
