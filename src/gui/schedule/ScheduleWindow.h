#pragma once
// The schedule window: the run shows it when the main window's Schedule box
// is ticked. The person sets a start time or a waiting time and chooses what
// happens after the download, then presses Activate (wait, then download),
// Skip (download at once) or Stop (no download). Closing the window means
// Stop. The countdown runs on a Qt timer that measures the remaining time
// against the clock at every tick, so the window stays responsive and Stop
// ends the wait at once.
//
// With the result DontRun the caller ends the run without downloading, says
// "Nothing downloaded." and unticks its Schedule box.

#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "base/Clock.h"
#include "schedule/StartTime.h"
#include "schedule/UserTimer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace tv::gui {

class SleepInhibitor;

enum class ScheduleOutcome { RunNow, DontRun };

struct ScheduleResult {
    ScheduleOutcome outcome = ScheduleOutcome::DontRun;
    bool bExitTallyvane = false;   // close the program after the run
    bool bShutSystemDown = false;  // shut the computer down after the run
};

// What the window starts from: the settings and, for the daily download, the
// list and source of the main window.
struct ScheduleSetup {
    std::string sDLtime = "23,30";
    bool bFixedDLtime = false;
    bool bShutSystemDown = false;
    std::string listName;
    std::string sourceCode;
    bool latestQuotes = true;
    std::string programPath;  // the program for the daily download; empty: the running one
    std::string apiKey;       // the source's key, handed to the daily download as a credential
};

class ScheduleWindow : public QDialog {
    Q_OBJECT
public:
    // `timer` (the daily download) and `inhibitor` may be null: the daily
    // download box is then disabled, and sleep is not held off.
    explicit ScheduleWindow(const ScheduleSetup& setup, QWidget* parent = nullptr, Clock clock = SystemClock(),
                            UserTimer* timer = nullptr, SleepInhibitor* inhibitor = nullptr);
    ~ScheduleWindow() override;

    ScheduleResult Result() const { return result_; }
    bool CountingDown() const { return countdown_.has_value(); }

public slots:
    // One look at the clock: the current time, the countdown, and the start
    // of the run once the time is reached. The window's timer calls it.
    void CheckClock();
    void reject() override;  // Escape and the close button: Stop

signals:
    void scheduleFinished(tv::gui::ScheduleOutcome outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void Relabel();
    void ApplyOptionRules(bool startMode);
    void TimeBoxEdited(QLineEdit* box);
    void ShowStartTime();
    void Activate();
    void Skip();
    void Stop();
    void Finish(ScheduleOutcome outcome);
    void DailyDownloadToggled(bool on);
    void RefreshDailyDownloadState();
    void ShowDailyDownloadState();

    ScheduleSetup setup_;
    Clock clock_;
    UserTimer* timer_ = nullptr;
    SleepInhibitor* inhibitor_ = nullptr;
    ScheduleResult result_;
    std::optional<Countdown> countdown_;
    ClockTime shownStart_;
    TimerState timerState_;
    bool ready_ = false;  // false while the window itself sets its controls

    QCheckBox* optStart_ = nullptr;
    QLabel* lblStartTime_ = nullptr;
    QLineEdit* startTimeField_ = nullptr;
    QLineEdit* txtStartMin_ = nullptr;
    QCheckBox* optWait_ = nullptr;
    QLabel* lblWait_ = nullptr;
    QLabel* lblHours_ = nullptr;
    QLineEdit* timeField_ = nullptr;
    QLabel* lblMinutes_ = nullptr;
    QLineEdit* txtMinuut_ = nullptr;
    QPushButton* cmdActivate_ = nullptr;
    QPushButton* cmdSkip_ = nullptr;
    QPushButton* cmdStop_ = nullptr;
    QToolButton* cmdHelp_ = nullptr;
    QLabel* lblTime_ = nullptr;
    QLabel* lblTimeNow_ = nullptr;
    QLabel* lblDownload_ = nullptr;
    QLabel* lblDownloadTime_ = nullptr;
    QCheckBox* chkCloseAfterDL_ = nullptr;
    QCheckBox* chkShutDown_ = nullptr;
    QCheckBox* chkEveryWeekday_ = nullptr;
    QLabel* lblTimerState_ = nullptr;
    QLabel* lblWaiting_ = nullptr;
    QProgressBar* progBar_ = nullptr;
    QTimer* tick_ = nullptr;
};

// Shows the schedule window modally and returns what the person chose. Holds
// off sleep while it counts down and offers the daily download through the
// user's systemd timer or crontab.
ScheduleResult RunSchedule(QWidget* parent, const ScheduleSetup& setup);

}  // namespace tv::gui
