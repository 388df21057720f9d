#pragma once
// The start-up wait of "Auto start": the main window waits for the fixed
// download time and then starts the run by itself. It counts only with a
// fixed download time; a command-line run starts at once. The wait runs on a
// Qt timer and measures the remaining time against the clock at every tick,
// so a computer that slept through the time starts the run when it wakes.
//
// The main window shows the wait: on waitStarted it takes its running look
// (GO hidden, Stop shown, Schedule box hidden), it puts `activityChanged`
// into its activity label and `progressChanged` into its progress bar, and
// its Stop button calls Stop(); on `stopped` it unticks the Schedule box and
// sets the bar to 0; on `startRun` it presses GO.

#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "base/Clock.h"
#include "gui/schedule/SleepInhibitor.h"
#include "schedule/StartTime.h"

class QTimer;

namespace tv::gui {

class AutoStartWait : public QObject {
    Q_OBJECT
public:
    // Without an inhibitor the wait holds off sleep through logind when it can.
    explicit AutoStartWait(QObject* parent = nullptr, Clock clock = SystemClock(),
                           std::unique_ptr<SleepInhibitor> inhibitor = nullptr);
    ~AutoStartWait() override;

    // Starts the wait when "Auto start" counts. False (and nothing happens)
    // when it does not: no auto start, or no fixed download time.
    bool Begin(const std::string& sDLtime, bool bAutoStart, bool bFixedDLtime, bool bCmdLine);

    bool Waiting() const { return countdown_.has_value(); }

public slots:
    // The main window's Stop: the wait ends at once without a run.
    void Stop();
    // One look at the clock; the timer calls it.
    void CheckClock();

signals:
    void waitStarted();
    void activityChanged(const QString& text);
    void progressChanged(int value, int maximum);
    void startRun();
    void stopped();

private:
    void End();

    Clock clock_;
    std::unique_ptr<SleepInhibitor> inhibitor_;
    std::optional<Countdown> countdown_;
    QTimer* tick_ = nullptr;
};

}  // namespace tv::gui
