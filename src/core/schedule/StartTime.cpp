/*
 * Parses, limits and steps the values of the time boxes, and turns a clock time into the next
 * matching local moment and a countdown towards it. Local times go through localtime_r and mktime,
 * so month ends and summer time changes are settled by the C library. A Countdown measures time
 * against the Clock it is given.
 */
#include "schedule/StartTime.h"

#include <algorithm>
#include <ctime>

#include <fmt/format.h>

namespace tv {
namespace {

// The ceiling keeps a long run of digits from overflowing int, and it is out of range for every
// box.
constexpr int kBoxValueCeiling = 1'000'000;

std::tm LocalParts(TimePoint moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm parts{};
    ::localtime_r(&seconds, &parts);
    return parts;
}

std::string_view TrimLeadingBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

}  // namespace

std::string FormatClockTime(ClockTime time) { return fmt::format("{:02}:{:02}", time.hour, time.minute); }

ClockTime ParseDownloadTime(std::string_view sDLtime) {
    const auto comma = sDLtime.find(',');
    const std::string_view hourText = sDLtime.substr(0, comma);
    const std::string_view minuteText =
        comma == std::string_view::npos ? std::string_view{} : sDLtime.substr(comma + 1);
    // Example: "7, 30" gives 07:30. Without a comma the minute is 0, and "25,5" gives hour 0,
    // minute 5.
    return {LimitBoxValue(TimeBox::StartHour, BoxValue(TrimLeadingBlanks(hourText))),
            LimitBoxValue(TimeBox::StartMinute, BoxValue(TrimLeadingBlanks(minuteText)))};
}

int BoxValue(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        // Only leading digits count: "12x" gives 12, and text without a leading digit gives 0.
        if (c < '0' || c > '9') break;
        value = std::min(value * 10 + (c - '0'), kBoxValueCeiling);
    }
    return value;
}

int LimitBoxValue(TimeBox box, int value) {
    value = std::max(value, 0);
    switch (box) {
        case TimeBox::StartHour:
            return value > 23 ? 0 : value;
        case TimeBox::StartMinute:
            return value > 59 ? 0 : value;
        case TimeBox::WaitHours:
            // Out-of-range start values and wait hours fall back to 0, while wait minutes are
            // clamped to 59.
            return value > 100 ? 0 : value;
        case TimeBox::WaitMinutes:
            return std::min(value, 59);
    }
    return value;
}

int StepBoxValue(TimeBox box, int value, bool up) {
    value = LimitBoxValue(box, value);
    switch (box) {
        case TimeBox::StartHour:
            // The hour wraps from 23 to 0 going up but stops at 0 going down.
            return up ? (value >= 23 ? 0 : value + 1) : std::max(value - 1, 0);
        case TimeBox::StartMinute:
        case TimeBox::WaitMinutes:
            if (up) return value >= 59 ? 0 : value + 1;
            return value <= 0 ? 59 : value - 1;
        case TimeBox::WaitHours:
            // Going up from 100 gives 101, which LimitBoxValue turns into 0.
            return up ? LimitBoxValue(box, value + 1) : std::max(value - 1, 0);
    }
    return value;
}

TimePoint NextLocalTime(TimePoint now, ClockTime time) {
    const std::tm local = LocalParts(now);
    // A time equal to the current minute counts as today, so the target can lie up to 59 seconds
    // before now; CountdownUntil clamps this.
    const bool earlierToday = time.hour < local.tm_hour || (time.hour == local.tm_hour && time.minute < local.tm_min);
    std::tm target = local;
    target.tm_hour = time.hour;
    target.tm_min = time.minute;
    target.tm_sec = 0;
    target.tm_isdst = -1;  // let the calendar decide summer or winter time of that day
    // mktime normalises a day past the month's end; for example, the 31st plus one becomes the 1st
    // of the next month.
    if (earlierToday) target.tm_mday += 1;
    return std::chrono::system_clock::from_time_t(std::mktime(&target));
}

long SecondsUntil(TimePoint now, ClockTime time) {
    const auto wholeNow = std::chrono::floor<std::chrono::seconds>(now);
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(NextLocalTime(now, time) - wholeNow).count());
}

ClockTime StartAfterWait(TimePoint now, int hours, int minutes) {
    // The clock at the end of the wait, so the shown time is right across a
    // change to or from summer time too.
    const std::tm end = LocalParts(now + std::chrono::hours(hours) + std::chrono::minutes(minutes));
    return {end.tm_hour, end.tm_min};
}

Countdown::Countdown(Clock clock, TimePoint deadline) : clock_(std::move(clock)), deadline_(deadline) {
    // The extra second makes the first ProgressValue 1: a deadline 10 s away gives a maximum of
    // 11, and the value runs from 1 to 11.
    progressMaximum_ = std::max(RemainingSeconds(), 0L) + 1;
}

long Countdown::RemainingSeconds() const {
    const auto left = deadline_ - clock_();
    if (left <= std::chrono::system_clock::duration::zero()) return 0;
    // Partial seconds round up, so 2.3 s left shows as 3, and 0 comes only at the deadline.
    return static_cast<long>(std::chrono::ceil<std::chrono::seconds>(left).count());
}

long Countdown::ProgressValue() const {
    const long remaining = RemainingSeconds();
    if (remaining <= 0) return progressMaximum_;
    return std::clamp(progressMaximum_ - remaining, 0L, progressMaximum_);
}

Countdown CountdownForSeconds(const Clock& clock, long seconds) {
    // The countdown lasts at least one second, even for zero or negative input.
    return Countdown(clock, clock() + std::chrono::seconds(std::max(seconds, 1L)));
}

Countdown CountdownUntil(const Clock& clock, ClockTime time) {
    const TimePoint now = clock();
    const TimePoint deadline = NextLocalTime(now, time);
    return Countdown(clock, std::max(deadline, now));
}

}  // namespace tv
