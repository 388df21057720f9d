/*
 * Waits for the download time and then emits startRun. Begin sets up a countdown and a 500 ms
 * timer; each tick CheckClock reports progress and the seconds left until none remain, when End
 * stops the timer, drops the countdown and releases the sleep inhibitor. Stop ends the wait early
 * and emits stopped. A countdown being present is what counts as waiting.
 */
#include "gui/schedule/AutoStartWait.h"

#include <QTimer>

#include "gui/common/UiTexts.h"
#include "gui/schedule/SleepInhibitor.h"
#include "schedule/AfterRun.h"

namespace tv::gui {
namespace {
constexpr int kTickMs = 500;
}

AutoStartWait::AutoStartWait(QObject* parent, Clock clock, std::unique_ptr<SleepInhibitor> inhibitor)
    : QObject(parent), clock_(std::move(clock)), inhibitor_(std::move(inhibitor)) {
    // Without an inhibitor from the caller, a default one is made.
    if (!inhibitor_) inhibitor_ = std::make_unique<SleepInhibitor>();
    tick_ = new QTimer(this);
    tick_->setInterval(kTickMs);
    connect(tick_, &QTimer::timeout, this, &AutoStartWait::CheckClock);
}

AutoStartWait::~AutoStartWait() = default;

bool AutoStartWait::Begin(const std::string& sDLtime, bool bAutoStart, bool bFixedDLtime, bool bCmdLine) {
    // Refuses when automatic start does not apply or a wait is already running.
    if (!AutoStartApplies(bAutoStart, bFixedDLtime) || Waiting()) return false;
    countdown_.emplace(CountdownUntil(clock_, ParseDownloadTime(sDLtime)));
    emit waitStarted();
    emit progressChanged(0, static_cast<int>(countdown_->ProgressMaximum()));
    emit activityChanged(LangLine(TextId::WaitingForStart));
    // The countdown is dropped before startRun, and the zero timer emits it only after Begin has
    // returned, so the inhibitor and timer are never started.
    if (bCmdLine) {
        // An unattended run never waits: it starts as soon as the window is up.
        countdown_.reset();
        QTimer::singleShot(0, this, [this] { emit startRun(); });
        return true;
    }
    inhibitor_->Acquire(LangLine(TextId::WaitingForStart));
    tick_->start();
    // A time reached within this minute starts the run at the first look.
    QTimer::singleShot(0, this, &AutoStartWait::CheckClock);
    return true;
}

void AutoStartWait::CheckClock() {
    if (!countdown_) return;
    const long remaining = countdown_->RemainingSeconds();
    emit progressChanged(static_cast<int>(countdown_->ProgressValue()),
                         static_cast<int>(countdown_->ProgressMaximum()));
    // While seconds remain only the text changes; at zero or below the wait ends before startRun
    // is emitted.
    if (remaining > 0) {
        emit activityChanged(LangLine(TextId::TimeToWaitCountdown) + QString::number(remaining) +
                             LangLine(TextId::SecondsCountdownEnd));
        return;
    }
    End();
    emit startRun();
}

void AutoStartWait::Stop() {
    if (!countdown_) return;
    End();
    // A maximum of 1 with value 0 leaves the progress bar empty.
    emit progressChanged(0, 1);
    emit stopped();
}

void AutoStartWait::End() {
    tick_->stop();
    countdown_.reset();
    inhibitor_->Release();
}

}  // namespace tv::gui
