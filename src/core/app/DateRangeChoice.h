#pragma once
// The historical date range as the person chooses it: a start and an end,
// each a day, a month and a year picked from lists (nineteen years up to the
// latest selectable year, twelve months, the days of the chosen month). The
// rules: no date after the latest selectable date, and the end never before
// the start (the part the person just changed stays, the other two follow
// the other date). The window shows these lists and indexes; it decides
// nothing about them.

#include "base/DayNumber.h"
#include "model/Settings.h"

namespace tv {

// Which part of which date the person changed; decides what stays when the
// dates are made equal.
enum class DateChange { StartDay, StartMonth, StartYear, EndDay, EndMonth, EndYear };

struct SelectedDate {
    int year = 0, month = 0, day = 0;
};

// The list indexes of one date (-1: nothing selected, as in an empty list).
struct DateIndexes {
    int day = -1, month = -1, year = -1;
    int days = 0;  // entries of the day list: the days of the month shown
};

class DateRangeChoice {
public:
    static constexpr int kYears = 19;  // the latest selectable year has index 18

    // The latest date offered (the last trading day rule); the year list ends at its year.
    void SetLatestSelectable(int year, int month, int day);
    CivilDate LatestSelectable() const { return {latestYear_, latestMonth_, latestDay_}; }
    // The first year of the year list, as it was filled.
    int FirstYear() const { return firstYear_; }

    // Fills the lists for the latest selectable date: the years and months
    // select their first entry, each day list keeps its index where the
    // month has that day, else its last day.
    void Fill();
    bool IsEmpty() const { return !filled_; }

    // Start-up: the remembered indexes (negative ones meaning the last entry),
    // or both dates at the latest selectable date.
    void Restore(const DownloadChoices& remembered, bool remember);
    void StoreIndexes(DownloadChoices& choices) const;

    // The person picked an entry. While loading, the index is only taken.
    void ChangeDay(bool endSide, int index);
    void ChangeMonth(bool endSide, int index);
    void ChangeYear(bool endSide, int index);
    void SetLoading(bool loading) { loading_ = loading; }

    const DateIndexes& Indexes(bool endSide) const { return endSide ? end_ : start_; }
    SelectedDate Start() const { return Read(false); }
    SelectedDate End() const { return Read(true); }

    // The day number of a date; 0 when it is no real date.
    static long DayNumberOf(const SelectedDate& date);

private:
    DateIndexes& Side(bool endSide) { return endSide ? end_ : start_; }
    SelectedDate Read(bool endSide) const;
    void FillDays(bool endSide, int month, int year);
    void SelectDate(bool endSide, int dayIndex, int monthIndex, int yearIndex);
    void LimitSelectedDate(bool endSide);
    void EqualizeDates(DateChange change);
    void CheckDate(DateChange change);

    DateIndexes start_, end_;
    int latestYear_ = 2000, latestMonth_ = 1, latestDay_ = 1;
    int firstYear_ = 0;  // the year list keeps the years it was filled with
    int previousMonthStart_ = -1, previousMonthEnd_ = -1;
    bool filled_ = false;
    bool loading_ = false;
};

}  // namespace tv
