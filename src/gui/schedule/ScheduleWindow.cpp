/*
 * Builds the schedule dialog, keeps its clock labels current, runs the countdown and hands back
 * the person's choice. The constructor fills the start boxes from the fixed download time. A 500
 * ms timer then calls CheckClock: before Activate it only refreshes the shown start, and after
 * Activate has set countdown_ it moves the bar and finishes at zero. Finish is the single exit for
 * the end of a countdown, Skip, Stop and closing. ready_ silences the option handlers and
 * ShowStartTime while the window sets its own controls. The daily download box installs or removes
 * a UserTimer entry.
 */
#include "gui/schedule/ScheduleWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Environment.h"
#include "gui/common/HelpTopics.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/schedule/SleepInhibitor.h"
#include "schedule/AfterRun.h"
#include "schedule/CommandRunner.h"
#include "download/ServiceProfiles.h"
#include "schedule/UserTimer.h"

namespace tv::gui {
namespace {

// The help topic that both the ? button and F1 open.
constexpr int kHelpTopic = 100;
// Two ticks a second, so the seconds countdown and the current-time label lag the clock by at most
// half a second.
constexpr int kTickMs = 500;

QString ClockText(ClockTime time) { return QString::fromStdString(FormatClockTime(time)); }

// Keeps only the local hour and minute; the date and the seconds are dropped.
ClockTime LocalClock(TimePoint now) {
    const LocalDateTime local = ToLocal(now);
    return {local.hour, local.minute};
}

QLineEdit* MakeTimeBox(QWidget* parent, const char* name, const QString& tip, const QString& text) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    // Three digits so that the waiting-hours box can hold 100; LimitBoxValue then keeps each box
    // inside its own range.
    box->setMaxLength(3);
    // Digits only; Backspace and Tab work as everywhere.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    box->setAlignment(Qt::AlignRight);
    // Wide enough for four zeros plus the frame, whatever the font.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    return box;
}

// Caption and accessible name are set in one call, so Relabel keeps them in step; the name goes
// through WithoutMnemonic.
void SetCaption(QAbstractButton* button, const QString& caption) {
    button->setText(caption);
    button->setAccessibleName(WithoutMnemonic(caption));
}

void SetCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    label->setAccessibleName(WithoutMnemonic(caption));
}

}  // namespace

ScheduleWindow::ScheduleWindow(const ScheduleSetup& setup, QWidget* parent, Clock clock, UserTimer* timer,
                               SleepInhibitor* inhibitor)
    : QDialog(parent), setup_(setup), clock_(std::move(clock)), timer_(timer), inhibitor_(inhibitor) {
    setObjectName(QStringLiteral("frmSchedule"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BuildControls();
    // Relabel runs while ready_ is still false, so nothing is computed from the empty boxes yet.
    Relabel();
    // A language change re-captions the open window at once.
    connect(&LanguageNotifier::Instance(), &LanguageNotifier::languageChanged, this, &ScheduleWindow::Relabel);

    // The start boxes come from the fixed download time at every opening.
    const ClockTime fixed = ParseDownloadTime(setup_.sDLtime);
    startTimeField_->setText(QString::number(fixed.hour));
    txtStartMin_->setText(QString::number(fixed.minute));
    // With a fixed download time the window opens in start-time mode, otherwise in waiting mode;
    // while ready_ is false the toggled handlers ignore these changes.
    ApplyOptionRules(setup_.bFixedDLtime);
    // The shut-down box is ticked only when ShutDownSettingApplies allows it for this combination
    // of settings.
    chkShutDown_->setChecked(ShutDownSettingApplies(setup_.bShutSystemDown, setup_.bFixedDLtime));
    RefreshDailyDownloadState();
    // From here on, toggles and edits recompute the start; ShowStartTime then fills both clock
    // labels once.
    ready_ = true;
    ShowStartTime();

    tick_ = new QTimer(this);
    tick_->setInterval(kTickMs);
    connect(tick_, &QTimer::timeout, this, &ScheduleWindow::CheckClock);
    tick_->start();  // the clock labels stay current before Activate too
}

ScheduleWindow::~ScheduleWindow() {
    // Also releases when the window goes away without reaching Finish, so sleep is not held off
    // after the window is gone.
    if (inhibitor_ != nullptr) inhibitor_->Release();
}

void ScheduleWindow::BuildControls() {
    optStart_ = new QCheckBox(this);
    optStart_->setObjectName(QStringLiteral("optStart"));
    lblStartTime_ = new QLabel(this);
    lblStartTime_->setObjectName(QStringLiteral("lblStartTime"));
    // BoxKind tells the four boxes apart by these object names, so renaming one changes its limits
    // and its Up/Down steps.
    startTimeField_ = MakeTimeBox(this, "txtStartUur", QStringLiteral("0 ... 23"), QStringLiteral("0"));
    txtStartMin_ = MakeTimeBox(this, "txtStartMin", QStringLiteral("0 ... 59"), QStringLiteral("0"));
    optWait_ = new QCheckBox(this);
    optWait_->setObjectName(QStringLiteral("optWait"));
    lblWait_ = new QLabel(this);
    lblWait_->setObjectName(QStringLiteral("lblWait"));
    lblHours_ = new QLabel(this);
    lblHours_->setObjectName(QStringLiteral("lblHours"));
    timeField_ = MakeTimeBox(this, "txtUur", QStringLiteral("0 ...100"), QStringLiteral("0"));
    lblMinutes_ = new QLabel(this);
    lblMinutes_->setObjectName(QStringLiteral("lblMinutes"));
    txtMinuut_ = MakeTimeBox(this, "txtMinuut", QStringLiteral("0 ... 59"), QStringLiteral("0"));
    // Buddies let a label's mnemonic move the focus to its box.
    lblStartTime_->setBuddy(startTimeField_);
    lblHours_->setBuddy(timeField_);
    lblMinutes_->setBuddy(txtMinuut_);

    cmdActivate_ = new QPushButton(this);
    cmdActivate_->setObjectName(QStringLiteral("cmdActivate"));
    // Enter presses Activate.
    cmdActivate_->setDefault(true);
    cmdSkip_ = new QPushButton(this);
    cmdSkip_->setObjectName(QStringLiteral("cmdSkip"));
    cmdStop_ = new QPushButton(this);
    cmdStop_->setObjectName(QStringLiteral("cmdStop"));
    cmdHelp_ = new QToolButton(this);
    cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
    // A question mark: the styles' own help icons are missing on some desktops.
    cmdHelp_->setText(QStringLiteral("?"));
    // Makes the ? button at least as wide as it is high.
    cmdHelp_->setMinimumWidth(cmdHelp_->sizeHint().height());

    lblTime_ = new QLabel(this);
    lblTime_->setObjectName(QStringLiteral("lblTime"));
    lblTimeNow_ = new QLabel(this);
    lblTimeNow_->setObjectName(QStringLiteral("lblTimeNow"));
    lblDownload_ = new QLabel(this);
    lblDownload_->setObjectName(QStringLiteral("lblDownload"));
    lblDownloadTime_ = new QLabel(this);
    lblDownloadTime_->setObjectName(QStringLiteral("lblDownloadTime"));
    // The captions name the clock labels; the labels' own names are the times
    // they show, so that a screen reader reads the time, not the caption again.
    lblTime_->setBuddy(lblTimeNow_);
    lblDownload_->setBuddy(lblDownloadTime_);
    chkCloseAfterDL_ = new QCheckBox(this);
    chkCloseAfterDL_->setObjectName(QStringLiteral("chkCloseAfterDL"));
    chkShutDown_ = new QCheckBox(this);
    chkShutDown_->setObjectName(QStringLiteral("chkShutDown"));
    chkEveryWeekday_ = new QCheckBox(this);
    chkEveryWeekday_->setObjectName(QStringLiteral("chkEveryWeekday"));
    lblTimerState_ = new QLabel(this);
    lblTimerState_->setObjectName(QStringLiteral("lblTimerState"));
    lblTimerState_->setWordWrap(true);
    lblWaiting_ = new QLabel(this);
    lblWaiting_->setObjectName(QStringLiteral("lblWaiting"));
    lblWaiting_->setAlignment(Qt::AlignCenter);
    lblWaiting_->setAutoFillBackground(true);
    QPalette waitingColours = lblWaiting_->palette();
    waitingColours.setColor(QPalette::Window, QColor(196, 208, 228));
    lblWaiting_->setPalette(waitingColours);
    lblWaiting_->setMargin(4);
    lblWaiting_->setVisible(false);
    progBar_ = new QProgressBar(this);
    progBar_->setObjectName(QStringLiteral("progBar"));
    progBar_->setTextVisible(false);
    // A range of 0 to 1 shows an empty bar until Activate sets the countdown's range; a range of 0
    // to 0 would show Qt's busy animation instead.
    progBar_->setRange(0, 1);
    progBar_->setValue(0);
    QPalette barColours = progBar_->palette();
    barColours.setColor(QPalette::Highlight, QColor(0, 102, 255));
    progBar_->setPalette(barColours);

    auto* times = new QGridLayout;
    times->addWidget(optStart_, 0, 0, 1, 5);
    times->addWidget(lblStartTime_, 1, 0);
    times->addWidget(startTimeField_, 1, 2);
    times->addWidget(new QLabel(QStringLiteral(":"), this), 1, 3, Qt::AlignCenter);
    times->addWidget(txtStartMin_, 1, 4);
    times->addWidget(optWait_, 2, 0, 1, 5);
    times->addWidget(lblWait_, 3, 0);
    times->addWidget(lblHours_, 3, 1, Qt::AlignRight);
    times->addWidget(timeField_, 3, 2);
    times->addWidget(lblMinutes_, 4, 1, Qt::AlignRight);
    times->addWidget(txtMinuut_, 4, 2);
    times->setColumnStretch(5, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdActivate_);
    buttons->addWidget(cmdSkip_);
    buttons->addWidget(cmdStop_);
    buttons->addWidget(cmdHelp_, 0, Qt::AlignRight);
    buttons->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(times, 1);
    top->addSpacing(12);
    top->addLayout(buttons);

    auto* clocks = new QGridLayout;
    clocks->addWidget(lblTime_, 0, 0);
    clocks->addWidget(lblTimeNow_, 0, 1);
    clocks->addWidget(lblDownload_, 1, 0);
    clocks->addWidget(lblDownloadTime_, 1, 1);
    clocks->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(clocks);
    layout->addWidget(chkCloseAfterDL_);
    layout->addWidget(chkShutDown_);
    layout->addWidget(chkEveryWeekday_);
    layout->addWidget(lblTimerState_);
    layout->addWidget(lblWaiting_);
    layout->addWidget(progBar_);
    // The window takes the size of its contents, so it grows when lblWaiting_ appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(optStart_, startTimeField_);
    setTabOrder(startTimeField_, txtStartMin_);
    setTabOrder(txtStartMin_, optWait_);
    setTabOrder(optWait_, timeField_);
    setTabOrder(timeField_, txtMinuut_);
    setTabOrder(txtMinuut_, cmdActivate_);
    setTabOrder(cmdActivate_, cmdSkip_);
    setTabOrder(cmdSkip_, cmdStop_);
    setTabOrder(cmdStop_, cmdHelp_);
    setTabOrder(cmdHelp_, chkCloseAfterDL_);
    setTabOrder(chkCloseAfterDL_, chkShutDown_);
    setTabOrder(chkShutDown_, chkEveryWeekday_);

    // The two option boxes act as one choice: unticking optStart_ calls ApplyOptionRules(false)
    // and so ticks optWait_, and the reverse. Neither can be off together with the other. The
    // ready_ guard stops the handlers from running again while ApplyOptionRules sets the boxes.
    connect(optStart_, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) ApplyOptionRules(on);
    });
    connect(optWait_, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) ApplyOptionRules(!on);
    });
    // Close and shut-down exclude each other: ticking one unticks the other, but unticking one
    // ticks nothing.
    connect(chkCloseAfterDL_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) chkShutDown_->setChecked(false);
    });
    connect(chkShutDown_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) chkCloseAfterDL_->setChecked(false);
    });
    // textEdited fires only on typing, not on setText, so the corrections made in TimeBoxEdited
    // and in the arrow-key step do not call back into TimeBoxEdited.
    for (QLineEdit* box : {startTimeField_, txtStartMin_, timeField_, txtMinuut_}) {
        connect(box, &QLineEdit::textEdited, this, [this, box] { TimeBoxEdited(box); });
        box->installEventFilter(this);
    }
    connect(cmdActivate_, &QPushButton::clicked, this, &ScheduleWindow::Activate);
    connect(cmdSkip_, &QPushButton::clicked, this, &ScheduleWindow::Skip);
    connect(cmdStop_, &QPushButton::clicked, this, &ScheduleWindow::Stop);
    connect(cmdHelp_, &QToolButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    // clicked, not toggled: only a person's click installs or removes the timer, and the
    // setChecked in ShowDailyDownloadState does not.
    connect(chkEveryWeekday_, &QCheckBox::clicked, this, &ScheduleWindow::DailyDownloadToggled);
}

void ScheduleWindow::Relabel() {
    setWindowTitle(LangLine(TextId::ScheduleCaption));
    SetCaption(optStart_, LangLine(TextId::StartTimeOption));
    SetCaption(lblStartTime_, LangLine(TextId::StartTime));
    SetCaption(optWait_, LangLine(TextId::WaitTimeOption));
    SetCaption(lblWait_, LangLine(TextId::TimeToWait));
    SetCaption(lblHours_, LangLine(TextId::Hours));
    SetCaption(lblMinutes_, LangLine(TextId::Minutes));
    // Each box is read out as its label without the mnemonic plus its unit, such as the start-time
    // caption followed by the hours caption.
    startTimeField_->setAccessibleName(WithoutMnemonic(LangLine(TextId::StartTime)) + ' ' + LangLine(TextId::Hours));
    txtStartMin_->setAccessibleName(WithoutMnemonic(LangLine(TextId::StartTime)) + ' ' + LangLine(TextId::Minutes));
    timeField_->setAccessibleName(WithoutMnemonic(LangLine(TextId::TimeToWait)) + ' ' + LangLine(TextId::Hours));
    txtMinuut_->setAccessibleName(WithoutMnemonic(LangLine(TextId::TimeToWait)) + ' ' + LangLine(TextId::Minutes));
    SetCaption(cmdActivate_, LangLine(TextId::Activate));
    SetCaption(cmdSkip_, LangLine(TextId::Skip));
    cmdSkip_->setToolTip(LangLine(TextId::SkipTip));
    SetCaption(cmdStop_, LangLine(TextId::ScheduleStop));
    cmdStop_->setToolTip(LangLine(TextId::ScheduleStopTip));
    cmdHelp_->setToolTip(OwnTextQ("Schedule.Help"));
    cmdHelp_->setAccessibleName(OwnTextQ("Schedule.Help"));
    SetCaption(lblTime_, LangLine(TextId::CurrentTime));
    SetCaption(lblDownload_, LangLine(TextId::StartDownloadAt));
    SetCaption(chkCloseAfterDL_, LangLine(TextId::CloseAfterDownload));
    SetCaption(chkShutDown_, LangLine(TextId::ShutDownAfterDownload));
    SetCaption(chkEveryWeekday_, OwnTextQ("Schedule.EveryWeekday"));
    // During a countdown, CheckClock redraws the waiting text in the new language; this can also
    // finish the wait if its time has come.
    if (countdown_)
        CheckClock();
    else
        lblWaiting_->setText(LangLine(TextId::ScheduleWaitingForStart));
    ShowDailyDownloadState();
}

void ScheduleWindow::RefreshDailyDownloadState() {
    // Keeps the last state read from the timer, so Relabel can redraw it without asking the timer
    // again.
    if (timer_ != nullptr) timerState_ = timer_->State();
    ShowDailyDownloadState();
}

void ScheduleWindow::ApplyOptionRules(bool startMode) {
    const bool wasReady = ready_;
    // ready_ is cleared so that the toggled handlers do not call back into this method, and it is
    // restored to its earlier value; in the constructor it therefore stays false.
    ready_ = false;
    optStart_->setChecked(startMode);
    optWait_->setChecked(!startMode);
    ready_ = wasReady;
    // Once countdown_ is set, the mode boxes and all time boxes are locked; Activate calls this
    // only after it has set the countdown.
    const bool editable = !countdown_;
    optStart_->setEnabled(editable);
    optWait_->setEnabled(editable);
    for (QWidget* control : std::initializer_list<QWidget*>{lblStartTime_, startTimeField_, txtStartMin_}) {
        control->setEnabled(startMode && editable);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{lblWait_, lblHours_, timeField_, lblMinutes_, txtMinuut_}) {
        control->setEnabled(!startMode && editable);
    }
    ShowStartTime();
}

namespace {

// Any name other than the first three counts as WaitMinutes.
TimeBox BoxKind(const QObject* box) {
    const QString name = box->objectName();
    if (name == QLatin1String("txtStartUur")) return TimeBox::StartHour;
    if (name == QLatin1String("txtStartMin")) return TimeBox::StartMinute;
    if (name == QLatin1String("txtUur")) return TimeBox::WaitHours;
    return TimeBox::WaitMinutes;
}

int BoxNumber(const QLineEdit* box) { return BoxValue(box->text().toStdString()); }

}  // namespace

void ScheduleWindow::TimeBoxEdited(QLineEdit* box) {
    // An empty box stays empty while typing and counts as 0.
    if (!box->text().isEmpty()) {
        const int limited = LimitBoxValue(BoxKind(box), BoxNumber(box));
        // The box is rewritten only when its value is out of range; setText moves the cursor to
        // the end, which is why an in-range value is left alone.
        if (limited != BoxNumber(box)) box->setText(QString::number(limited));
    }
    ShowStartTime();
}

// The filter is installed only on the four time boxes, so the cast to QLineEdit holds. Up and Down
// step the value and are consumed by returning true; every other key goes on to the box.
bool ScheduleWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            auto* box = static_cast<QLineEdit*>(watched);
            box->setText(QString::number(StepBoxValue(BoxKind(box), BoxNumber(box), key->key() == Qt::Key_Up)));
            ShowStartTime();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ScheduleWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(this, kHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

void ScheduleWindow::ShowStartTime() {
    // Does nothing until the constructor has filled the controls.
    if (!ready_) return;
    const TimePoint now = clock_();
    lblTimeNow_->setText(ClockText(LocalClock(now)));
    if (optStart_->isChecked()) {
        // In start-time mode the shown start is what the boxes say; in waiting mode StartAfterWait
        // computes it from now plus the wait.
        shownStart_ = {BoxNumber(startTimeField_), BoxNumber(txtStartMin_)};
    } else {
        shownStart_ = StartAfterWait(now, BoxNumber(timeField_), BoxNumber(txtMinuut_));
    }
    lblDownloadTime_->setText(ClockText(shownStart_));
}

void ScheduleWindow::Activate() {
    // A second Activate during a countdown is ignored.
    if (countdown_) return;
    // Brings the shown start up to date at the moment the countdown starts.
    ShowStartTime();
    if (optStart_->isChecked()) {
        const ClockTime start{BoxNumber(startTimeField_), BoxNumber(txtStartMin_)};
        // A start time of this very minute waits one second, like a wait of nothing.
        if (SecondsUntil(clock_(), start) <= 0)
            countdown_.emplace(CountdownForSeconds(clock_, 1));
        else
            countdown_.emplace(CountdownUntil(clock_, start));
    } else {
        // The wait in seconds, computed in long: 100 h 59 min gives 100 × 3600 + 59 × 60 = 363540.
        countdown_.emplace(CountdownForSeconds(clock_, BoxNumber(timeField_) * 3600L + BoxNumber(txtMinuut_) * 60L));
    }
    cmdActivate_->setEnabled(false);
    // Same mode as before; the countdown now locks the option and time controls.
    ApplyOptionRules(optStart_->isChecked());
    progBar_->setRange(0, static_cast<int>(countdown_->ProgressMaximum()));
    progBar_->setValue(0);
    lblWaiting_->setText(LangLine(TextId::ScheduleWaitingForStart));
    lblWaiting_->setVisible(true);
    // Sleep is held off only during the countdown; Finish and the destructor release it.
    if (inhibitor_ != nullptr) inhibitor_->Acquire(LangLine(TextId::ScheduleWaitingForStart));
}

void ScheduleWindow::CheckClock() {
    if (!countdown_) {
        ShowStartTime();
        return;
    }
    // During the countdown only the current-time label moves; lblDownloadTime_ keeps the start
    // shown when Activate ran.
    lblTimeNow_->setText(ClockText(LocalClock(clock_())));
    const long remaining = countdown_->RemainingSeconds();
    progBar_->setValue(static_cast<int>(countdown_->ProgressValue()));
    lblWaiting_->setText(LangLine(TextId::ScheduleTimeToWaitCountdown) + QString::number(remaining) +
                         LangLine(TextId::ScheduleSecondsCountdownEnd));
    // At or below zero the run starts, also when a computer that slept wakes well past the start.
    if (remaining <= 0) Finish(ScheduleOutcome::RunNow);
}

void ScheduleWindow::Skip() { Finish(ScheduleOutcome::RunNow); }

void ScheduleWindow::Stop() { Finish(ScheduleOutcome::DontRun); }

// Escape and the close button go through Stop, so the result is DontRun and scheduleFinished is
// emitted.
void ScheduleWindow::reject() { Stop(); }

void ScheduleWindow::Finish(ScheduleOutcome outcome) {
    // The timer is stopped first so that no further CheckClock can call Finish a second time.
    tick_->stop();
    countdown_.reset();
    if (inhibitor_ != nullptr) inhibitor_->Release();
    // The result is reset, so a DontRun reports both after-download choices as false even when
    // their boxes are ticked.
    result_ = {};
    result_.outcome = outcome;
    if (outcome == ScheduleOutcome::RunNow) {
        // The after-download choices as they stand when the run starts.
        result_.bExitTallyvane = chkCloseAfterDL_->isChecked();
        result_.bShutSystemDown = chkShutDown_->isChecked();
    }
    // The signal goes out before the dialog closes. The base QDialog versions are called by name,
    // because the overridden reject would call Stop and enter Finish again.
    emit scheduleFinished(outcome);
    if (outcome == ScheduleOutcome::RunNow)
        QDialog::accept();
    else
        QDialog::reject();
}

// Builds the daily download from the shown start and the setup, then installs it or removes the
// existing one, and shows a message on every failure.
void ScheduleWindow::DailyDownloadToggled(bool on) {
    if (timer_ == nullptr) return;
    TimerChange change;
    if (on) {
        ScheduledDownload download;
        // In waiting mode this is the clock time now plus the wait, as shown in lblDownloadTime_.
        download.time = shownStart_;
        download.listName = setup_.listName;
        download.sourceCode = setup_.sourceCode;
        download.latestQuotes = setup_.latestQuotes;
        // An empty programPath means the running program's own file.
        download.programPath =
            setup_.programPath.empty() ? QCoreApplication::applicationFilePath().toStdString() : setup_.programPath;
        // The run's key reaches it as a credential, not through settings.ini alone.
        if (const ServiceProfile* profile = FindProfileByCommandLineCode(download.sourceCode);
            profile != nullptr && !profile->credentialName.empty() && !setup_.apiKey.empty())
            download.credentials.emplace_back(profile->credentialName, setup_.apiKey);
        // Without valid unattended arguments nothing is installed.
        if (!UnattendedArguments(download)) {
            ShowMessage(this, OwnTextQ("Schedule.TimerNeedsList"));
        } else if (timer_->AvailableMethod() == TimerMethod::None) {
            ShowMessage(this, OwnTextQ("Schedule.TimerFailed") + '\n' + OwnTextQ("Schedule.TimerNoScheduler"));
        } else {
            change = timer_->Install(download);
            if (!change.ok) {
                ShowMessage(this,
                            OwnTextQ("Schedule.TimerFailed") + '\n' + QString::fromStdString(change.detail).trimmed());
            }
        }
    } else {
        change = timer_->Remove();
        if (!change.ok) {
            ShowMessage(
                this, OwnTextQ("Schedule.TimerRemoveFailed") + '\n' + QString::fromStdString(change.detail).trimmed());
        }
    }
    // The box goes back to the timer's real state, so a failed install leaves it unticked even
    // though the click had ticked it.
    RefreshDailyDownloadState();
}

void ScheduleWindow::ShowDailyDownloadState() {
    // Without a timer the box stays disabled and unticked, and the state line is hidden.
    if (timer_ == nullptr) {
        chkEveryWeekday_->setEnabled(false);
        chkEveryWeekday_->setChecked(false);
        lblTimerState_->setVisible(false);
        return;
    }
    const TimerState& state = timerState_;
    chkEveryWeekday_->setChecked(state.installed());
    QString text = OwnTextQ("Schedule.TimerNotInstalled");
    if (state.installed()) {
        text = OwnTextQ("Schedule.TimerInstalled");
        // The {time} placeholder shows the installed time, or "?" when the timer reports none.
        text.replace(QStringLiteral("{time}"), state.time ? ClockText(*state.time) : QStringLiteral("?"));
    }
    lblTimerState_->setText(text);
    lblTimerState_->setVisible(true);
}

// The window borrows pointers to the runner-backed timer and to the inhibitor. It is declared
// after both, so it is destroyed first and its destructor's Release still reaches a live
// inhibitor.
ScheduleResult RunSchedule(QWidget* parent, const ScheduleSetup& setup) {
    SystemCommandRunner runner;
    // The unit folder and the credential folder both come from the process environment.
    UserTimer timer(UserUnitFolder(ProcessEnvironment()), runner, UserCredentialFolder(ProcessEnvironment()));
    SleepInhibitor inhibitor;
    ScheduleWindow window(setup, parent, SystemClock(), &timer, &inhibitor);
    window.exec();
    return window.Result();
}

}  // namespace tv::gui
