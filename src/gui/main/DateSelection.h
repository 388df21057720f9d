#pragma once
// The six date selectors of the main window (day, month, year of the start
// and of the end). They show a DateRangeChoice, which holds the rules
// (nineteen years up to the latest selectable year, the days of the shown
// month, no date after the latest selectable date, the end never before the
// start); a pick is handed to it and the selectors show what it made of it.
// The weekday of each date is the tool tip of its selectors.

#include <QWidget>

#include "app/DateRangeChoice.h"
#include "model/Settings.h"

class QComboBox;
class QLabel;

namespace tv::gui {

using tv::DateChange;
using tv::SelectedDate;

class DateSelection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kYears = DateRangeChoice::kYears;  // the latest selectable year has index 18

    // Shows a date range of its own, or the given one (which must outlive it).
    explicit DateSelection(QWidget* parent = nullptr);
    explicit DateSelection(DateRangeChoice& range, QWidget* parent = nullptr);

    // The latest date the selectors offer (the day numbers of the last
    // trading day rule); the year list ends at its year.
    void SetLatestSelectable(int year, int month, int day) { range_.SetLatestSelectable(year, month, day); }
    void SetDutchWeekdays(bool dutch) { dutchWeekdays_ = dutch; }

    // Fills all six selectors for the latest selectable date (FillDateSelectors).
    void Fill();
    bool IsEmpty() const { return range_.IsEmpty(); }

    // Start-up selection: the remembered indexes (negative ones meaning the
    // last entry), or both dates at the latest selectable date.
    void Restore(const DownloadChoices& remembered, bool remember);

    // Selector indexes, for the exit save and the run's snapshot.
    void StoreIndexes(DownloadChoices& choices) const { range_.StoreIndexes(choices); }

    SelectedDate Start() const { return range_.Start(); }
    SelectedDate End() const { return range_.End(); }

    // Window texts (labels, tool tips) of the interface language.
    void Relabel();

    // While set, changes by code run no date checks (the window is filled).
    void SetLoading(bool loading) { range_.SetLoading(loading); }

    // Shows the range as it stands (after the range was changed elsewhere).
    void ShowRange();

private:
    void Build();
    void ShowSide(bool endSide);
    void ShowWeekdays();
    QString WeekdayName(const SelectedDate& date) const;

    DateRangeChoice ownRange_;
    DateRangeChoice& range_;
    QComboBox* dayStart_;
    QComboBox* monthStart_;
    QComboBox* yearStart_;
    QComboBox* dayEnd_;
    QComboBox* monthEnd_;
    QComboBox* yearEnd_;
    QLabel* dayLabel_;
    QLabel* monthLabel_;
    QLabel* yearLabel_;
    bool showing_ = false;  // bDateBusy: the selectors are changed by code
    bool dutchWeekdays_ = false;
};

}  // namespace tv::gui
