#pragma once
// When a timed download starts: the next local clock time hh:mm as a moment,
// the rules of the four time boxes of the schedule window, and the countdown.
//
// A wait ends at a fixed moment (a deadline) and the remaining time is
// measured against the wall clock at every tick, not counted down tick by
// tick: a computer that slept through the start time starts as soon as it
// wakes, and a daylight-saving change does not move a start at 22:45.

#include <chrono>
#include <string>
#include <string_view>

#include "base/Clock.h"

namespace tv {

using TimePoint = std::chrono::system_clock::time_point;

struct ClockTime {
    int hour = 0;    // 0 ... 23
    int minute = 0;  // 0 ... 59
    bool operator==(const ClockTime&) const = default;
};

// "hh:mm" with two digits each.
std::string FormatClockTime(ClockTime time);

// The fixed download time of the settings: the hour, a comma and the minute
// ("22,45"); a missing minute counts as 0. Each part is read like a time box
// (leading digits only, out-of-range values as the start boxes limit them).
ClockTime ParseDownloadTime(std::string_view sDLtime);

// The four time boxes of the schedule window.
enum class TimeBox { StartHour, StartMinute, WaitHours, WaitMinutes };

// The whole number a box shows: its leading digits; an empty box counts as 0.
// Very long numbers saturate instead of overflowing.
int BoxValue(std::string_view text);

// The value a box keeps after a change: start hour above 23 becomes 0, start
// minute above 59 becomes 0, waiting hours above 100 become 0, waiting minutes
// above 59 become 59.
int LimitBoxValue(TimeBox box, int value);

// The value after the Up (up = true) or Down arrow key.
int StepBoxValue(TimeBox box, int value, bool up);

// The first moment at or after the start of the current minute at which the
// local clock shows hour:minute:00. A time equal to the current hour and
// minute is this minute's (already reached or just past); any earlier time of
// day is tomorrow's.
TimePoint NextLocalTime(TimePoint now, ClockTime time);

// Whole seconds from now until NextLocalTime; 0 or negative when that moment
// is now or lies within the current minute.
long SecondsUntil(TimePoint now, ClockTime time);

// The clock time shown as the start of a wait of hours and minutes from now
// (local time, wrapping past midnight).
ClockTime StartAfterWait(TimePoint now, int hours, int minutes);

// A running wait: the deadline, and the countdown figures the windows show.
class Countdown {
public:
    // Waits until the deadline; a deadline in the past ends at the first tick.
    Countdown(Clock clock, TimePoint deadline);

    // Whole seconds left, rounded up (0 once the deadline is reached).
    long RemainingSeconds() const;
    bool Finished() const { return RemainingSeconds() <= 0; }

    // The progress bar runs from 0 to the seconds of the wait plus one, so it
    // shows a first step at once and is full when the wait ends.
    long ProgressMaximum() const { return progressMaximum_; }
    long ProgressValue() const;

private:
    Clock clock_;
    TimePoint deadline_;
    long progressMaximum_ = 1;
};

// A wait of a whole number of seconds from now (at least one second).
Countdown CountdownForSeconds(const Clock& clock, long seconds);

// A wait until the next local hour:minute. Reached within the current minute
// (seconds 0 or less) it ends at once.
Countdown CountdownUntil(const Clock& clock, ClockTime time);

}  // namespace tv
