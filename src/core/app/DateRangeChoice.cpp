/*
 * Keeps the start and end dates as list indexes: the year as an offset from firstYear_, and the
 * month and day counted from 0. Each Change method stores the index and, unless loading, refills
 * the day list for the new month and year. It then runs CheckDate, which clamps both dates to the
 * latest selectable date and repairs a start after the end. SetLatestSelectable must come before
 * Fill, because Fill derives firstYear_ from it.
 */
#include "app/DateRangeChoice.h"

#include <algorithm>

namespace tv {
namespace {

constexpr int kMonths = 12;

// An index kept within a list of count entries; -1 for an empty list.
int Within(int index, int count) { return count > 0 ? std::clamp(index, 0, count - 1) : -1; }

}  // namespace

void DateRangeChoice::SetLatestSelectable(int year, int month, int day) {
    latestYear_ = year;
    latestMonth_ = month;
    latestDay_ = day;
}

void DateRangeChoice::Fill() {
    // Example: a latest year of 2024 gives 2006, so index 18 is 2024.
    firstYear_ = latestYear_ - (kYears - 1);
    filled_ = true;
    for (DateIndexes* side : {&start_, &end_}) {
        side->year = 0;
        side->month = 0;
    }
    FillDays(false, latestMonth_, latestYear_);
    FillDays(true, latestMonth_, latestYear_);
    previousMonthStart_ = previousMonthEnd_ = -1;
}

void DateRangeChoice::FillDays(bool endSide, int month, int year) {
    DateIndexes& side = Side(endSide);
    const int remembered = side.day;
    // A month or year that is not set, such as the 0 that SelectDate passes for nothing selected,
    // gives a 31-day list.
    const int count = (month >= 1 && month <= kMonths && year > 0) ? DaysInMonth(year, month) : 31;
    side.days = count;
    // Example: day index 30 in April (30 days) becomes 29, the 30th.
    if (remembered >= 0 && remembered < count)
        side.day = remembered;
    else
        side.day = count - 1;
}

SelectedDate DateRangeChoice::Read(bool endSide) const {
    const DateIndexes& side = Indexes(endSide);
    SelectedDate date;
    // Parts not selected read as the latest year, month 12 for the end or 1 for the start, and day
    // 1.
    date.year = side.year >= 0 ? firstYear_ + side.year : latestYear_;
    date.month = side.month >= 0 ? side.month + 1 : (endSide ? 12 : 1);
    date.day = side.day >= 0 ? side.day + 1 : 1;
    return date;
}

long DateRangeChoice::DayNumberOf(const SelectedDate& date) {
    if (!IsValidCivilDate(date.year, date.month, date.day)) return 0;
    return DayNumberFromCivil(date.year, date.month, date.day);
}

void DateRangeChoice::ChangeDay(bool endSide, int index) {
    Side(endSide).day = index;
    if (loading_) return;
    CheckDate(endSide ? DateChange::EndDay : DateChange::StartDay);
}

void DateRangeChoice::ChangeMonth(bool endSide, int index) {
    DateIndexes& side = Side(endSide);
    side.month = index;
    if (loading_) return;
    // Reselecting the same month neither refills the days nor checks again; previous is updated
    // only after the check.
    int& previous = endSide ? previousMonthEnd_ : previousMonthStart_;
    // A cleared month selection fills the lists if they were never filled, then takes the first
    // month.
    if (side.month < 0) {
        if (IsEmpty()) Fill();
        side.month = 0;
    }
    if (side.month == previous) return;
    const SelectedDate date = Read(endSide);
    FillDays(endSide, date.month, date.year);
    CheckDate(endSide ? DateChange::EndMonth : DateChange::StartMonth);
    previous = side.month;
}

void DateRangeChoice::ChangeYear(bool endSide, int index) {
    Side(endSide).year = index;
    if (loading_) return;
    const SelectedDate date = Read(endSide);
    FillDays(endSide, date.month, date.year);
    CheckDate(endSide ? DateChange::EndYear : DateChange::StartYear);
}

void DateRangeChoice::SelectDate(bool endSide, int dayIndex, int monthIndex, int yearIndex) {
    DateIndexes& side = Side(endSide);
    side.year = Within(yearIndex, filled_ ? kYears : 0);
    side.month = Within(monthIndex, filled_ ? kMonths : 0);
    // An unselected month or year passes 0, so FillDays falls back to 31 days.
    FillDays(endSide, side.month >= 0 ? side.month + 1 : 0, side.year >= 0 ? firstYear_ + side.year : 0);
    // A day the month does not have becomes the month's last day.
    side.day = Within(dayIndex, side.days);
    (endSide ? previousMonthEnd_ : previousMonthStart_) = side.month;
}

void DateRangeChoice::LimitSelectedDate(bool endSide) {
    // Year index 18 is the latest year; the month and day are turned into 0-based indexes.
    SelectDate(endSide, latestDay_ - 1, latestMonth_ - 1, kYears - 1);
}

void DateRangeChoice::EqualizeDates(DateChange change) {
    // The part the person changed stays; the other two come from the other date.
    const bool endChanged =
        change == DateChange::EndDay || change == DateChange::EndMonth || change == DateChange::EndYear;
    const DateIndexes& other = endChanged ? start_ : end_;
    // The locals are taken before either SelectDate call changes start_ or end_. Example: start
    // changed to 2024-03-20 with the end at 2024-03-10 makes both 2024-03-20.
    int day = other.day, month = other.month, year = other.year;
    switch (change) {
        case DateChange::StartDay:
            day = start_.day;
            break;
        case DateChange::StartMonth:
            month = start_.month;
            break;
        case DateChange::StartYear:
            year = start_.year;
            break;
        case DateChange::EndDay:
            day = end_.day;
            break;
        case DateChange::EndMonth:
            month = end_.month;
            break;
        case DateChange::EndYear:
            year = end_.year;
            break;
    }
    SelectDate(false, day, month, year);
    SelectDate(true, day, month, year);
}

void DateRangeChoice::CheckDate(DateChange change) {
    // These day numbers are taken once; the checks after the repairs read the dates again, since
    // limiting and equalizing change them.
    const long latest = DayNumberFromCivil(latestYear_, latestMonth_, latestDay_);
    const long start = DayNumberOf(Start());
    const long end = DayNumberOf(End());
    if (start > latest) LimitSelectedDate(false);
    if (end > latest) LimitSelectedDate(true);
    if (start > end) EqualizeDates(change);
    // Whatever was copied, no date lies after the latest selectable one and
    // the end is never before the start.
    if (DayNumberOf(End()) > latest) LimitSelectedDate(true);
    if (DayNumberOf(Start()) > latest) LimitSelectedDate(false);
    // As a last step the start copies the end's indexes.
    if (DayNumberOf(Start()) > DayNumberOf(End())) SelectDate(false, end_.day, end_.month, end_.year);
}

void DateRangeChoice::Restore(const DownloadChoices& remembered, bool remember) {
    if (IsEmpty()) Fill();
    if (!remember) {
        LimitSelectedDate(true);
        LimitSelectedDate(false);
        return;
    }
    // A negative index stands for the last entry of its list.
    const auto fixed = [](long index, int last) { return index < 0 ? last : static_cast<int>(index); };
    const int lastYear = kYears - 1;
    SelectDate(true, fixed(remembered.dayEnd, 30), fixed(remembered.monthEnd, 11), fixed(remembered.yearEnd, lastYear));
    SelectDate(false, fixed(remembered.dayStart, 30), fixed(remembered.monthStart, 11),
               fixed(remembered.yearStart, lastYear));
    // Checked as a start-day change, so a remembered inverted range keeps the start's day and
    // takes the end's month and year.
    CheckDate(DateChange::StartDay);
}

// The indexes are stored as they are, including -1 for nothing selected.
void DateRangeChoice::StoreIndexes(DownloadChoices& choices) const {
    choices.dayStart = start_.day;
    choices.monthStart = start_.month;
    choices.yearStart = start_.year;
    choices.dayEnd = end_.day;
    choices.monthEnd = end_.month;
    choices.yearEnd = end_.year;
}

}  // namespace tv
