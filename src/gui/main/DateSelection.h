#pragma once
// The six date selectors of the main window (day, month, year of the start
// and of the end) with their rules: nineteen years up to the latest
// selectable year, the days of the shown month, no date after the latest
// selectable date, and the end never before the start (the part the person
// just changed stays, the other two follow the other date). The weekday of
// each date is the tool tip of its selectors.

#include <QWidget>

#include "model/Settings.h"

class QComboBox;
class QLabel;

namespace tv::gui {

// Which selector the person changed; decides what EqualizeDates keeps.
enum class DateChange { StartDag, StartMaand, StartJaar, EindDag, EindMaand, EindJaar };

struct SelectedDate {
    int year = 0, month = 0, day = 0;
};

class DateSelection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kYears = 19;  // the latest selectable year has index 18

    explicit DateSelection(QWidget* parent = nullptr);

    // The latest date the selectors offer (the day numbers of the last
    // trading day rule); the year list ends at its year.
    void SetLatestSelectable(int year, int month, int day);
    void SetDutchWeekdays(bool dutch) { dutchWeekdays_ = dutch; }

    // Fills all six selectors for the latest selectable date (FillHistoCboBox).
    void Fill();
    bool IsEmpty() const;

    // Start-up selection: the remembered indexes (negative ones meaning the
    // last entry), or both dates at the latest selectable date.
    void Restore(const DownloadChoices& remembered, bool remember);

    // Selector indexes, for the exit save and the run's snapshot.
    void StoreIndexes(DownloadChoices& choices) const;

    SelectedDate Start() const;
    SelectedDate End() const;

    // Window texts (labels, tool tips) of the interface language.
    void Relabel();

    // While set, changes by code run no date checks (the window is filled).
    void SetLoading(bool loading) { loading_ = loading; }

private:
    void OnDayChanged(bool endSide);
    void OnMonthChanged(bool endSide);
    void OnYearChanged(bool endSide);
    void FillDays(QComboBox* days, int month, int year);
    void CheckDatum(DateChange change);
    void LimitSelectedDate(bool endSide);
    void EqualizeDates(DateChange change);
    void ShowWeekdays();
    void SelectDate(bool endSide, int dayIndex, int monthIndex, int yearIndex);
    SelectedDate Read(bool endSide) const;
    long DayNumberOf(const SelectedDate& date) const;
    QString WeekdayName(const SelectedDate& date) const;

    QComboBox* dayStart_;
    QComboBox* monthStart_;
    QComboBox* yearStart_;
    QComboBox* dayEnd_;
    QComboBox* monthEnd_;
    QComboBox* yearEnd_;
    QLabel* lblDag_;
    QLabel* lblMaand_;
    QLabel* lblJaar_;
    int latestYear_ = 2000, latestMonth_ = 1, latestDay_ = 1;
    int previousMonthStart_ = -1, previousMonthEnd_ = -1;
    bool busy_ = false;     // bDateBusy: the selectors are changed by code
    bool loading_ = false;  // bFormLoad
    bool dutchWeekdays_ = false;
};

}  // namespace tv::gui
