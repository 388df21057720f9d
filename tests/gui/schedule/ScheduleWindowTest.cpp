// The schedule window on the offscreen platform, with a clock the test moves:
// no test waits for real time to pass.
#include <QtTest>

#include <QAccessible>

#include "i18n/OwnTexts.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/schedule/ScheduleWindow.h"
#include "gui/schedule/ShutDownAfterRun.h"
#include "schedule/UserTimer.h"
#include "support/ScratchDir.h"

using namespace std::chrono_literals;
using tv::gui::ScheduleOutcome;
using tv::gui::ScheduleSetup;
using tv::gui::ScheduleWindow;

namespace {

// A clock standing still until the test moves it.
struct TestClock {
    // Shared rather than held by value, so the lambda from AsClock keeps reading the same time
    // point: each later Set or Advance is seen by any window already opened with it.
    std::shared_ptr<tv::TimePoint> now = std::make_shared<tv::TimePoint>();
    // timegm reads the fields as UTC, and tm_mon counts from 0, so the hour, minute and second
    // given are exactly the clock's time of day.
    void Set(int hour, int minute, int second) {
        std::tm parts{};
        parts.tm_year = 2026 - 1900;
        parts.tm_mon = 5;
        parts.tm_mday = 10;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        parts.tm_sec = second;
        *now = std::chrono::system_clock::from_time_t(::timegm(&parts));
    }
    void Advance(std::chrono::seconds by) { *now += by; }
    tv::Clock AsClock() const {
        // Copies the shared pointer, not the time, so each call returns the current test time.
        return [now = now] { return *now; };
    }
};

// Answers for systemctl, so the daily download is written but nothing is started.
class QuietSystemd : public tv::CommandRunner {
public:
    // Any systemctl call succeeds with empty output; any other program gets exit code 127 and
    // empty output.
    tv::CommandResult Run(const std::vector<std::string>& argv, const std::string&) override {
        // The second argument is ignored; only the program name in argv[0] decides the answer.
        return argv[0] == "systemctl" ? tv::CommandResult{0, {}} : tv::CommandResult{127, {}};
    }
};

// A system that answers a shut-down request with a set result.
class AnsweringSystem : public tv::SystemShutDown {
public:
    // The same answer is returned on every ShutDown call, so one instance covers one table row.
    explicit AnsweringSystem(tv::ShutDownResult answer) : answer_(std::move(answer)) {}
    tv::ShutDownResult ShutDown() override { return answer_; }

private:
    tv::ShutDownResult answer_;
};

// qFatal stops the run when a name is missing, so callers dereference the result without a null
// check.
template <typename T>
T* Find(QWidget* window, const char* name) {
    T* widget = window->findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
}

}  // namespace

class ScheduleWindowTest : public QObject {
    Q_OBJECT
private:
    TestClock clock_;

    // The window gets no parent and the test clock, so only CheckClock calls made by the test move
    // it on; it is shown so isVisible checks mean something.
    std::unique_ptr<ScheduleWindow> Open(const ScheduleSetup& setup, tv::UserTimer* timer = nullptr) {
        auto window = std::make_unique<ScheduleWindow>(setup, nullptr, clock_.AsClock(), timer);
        window->show();
        return window;
    }
    // Unticks the fixed start time, so the window opens with the waiting boxes in use.
    static ScheduleSetup WaitMode() {
        ScheduleSetup setup;
        setup.bFixedDLtime = false;
        return setup;
    }
    // selectAll makes the typed text replace what the box holds instead of adding to it.
    static void SetBox(QWidget* window, const char* name, const QString& text) {
        QLineEdit* box = Find<QLineEdit>(window, name);
        box->selectAll();
        QTest::keyClicks(box, text);
    }

private slots:
    void initTestCase() {
        // Local time is UTC here, so clock readings are the times the test sets.
        qputenv("TZ", "UTC");
        ::tzset();
        // With the hooks active, the tests read messages from MessageHooks().shown and
        // closingNotices.
        tv::gui::MessageHooks().active = true;
    }
    // Runs before each test: every test starts at 10:15:00 in English with no recorded messages.
    void init() {
        clock_.Set(10, 15, 0);
        tv::gui::SetInterfaceLanguage("English");
        tv::gui::MessageHooks().shown.clear();
    }

    // The box is ticked only when both the fixed time and the shut-down setting are on; in waiting
    // mode the setting is ignored.
    void opensFromTheSettings_data() {
        QTest::addColumn<bool>("fixedTime");
        QTest::addColumn<bool>("shutDownSetting");
        QTest::addColumn<bool>("shutDownTicked");
        QTest::newRow("fixed time, shut down") << true << true << true;
        QTest::newRow("no fixed time: the shut-down setting does not count") << false << true << false;
        QTest::newRow("fixed time, no shut down") << true << false << false;
    }
    // sDLtime "22,45" is split at the comma into the hour box (22) and the minute box (45).
    void opensFromTheSettings() {
        QFETCH(bool, fixedTime);
        QFETCH(bool, shutDownSetting);
        QFETCH(bool, shutDownTicked);
        ScheduleSetup setup;
        setup.sDLtime = "22,45";
        setup.bFixedDLtime = fixedTime;
        setup.bShutSystemDown = shutDownSetting;
        auto window = Open(setup);
        QCOMPARE(window->windowTitle(), QStringLiteral("Schedule"));
        QCOMPARE(Find<QCheckBox>(window.get(), "optStart")->isChecked(), fixedTime);
        QCOMPARE(Find<QCheckBox>(window.get(), "optWait")->isChecked(), !fixedTime);
        QCOMPARE(Find<QLineEdit>(window.get(), "txtStartUur")->isEnabled(), fixedTime);
        QCOMPARE(Find<QLineEdit>(window.get(), "txtUur")->isEnabled(), !fixedTime);
        QCOMPARE(Find<QLineEdit>(window.get(), "txtStartUur")->text(), QStringLiteral("22"));
        QCOMPARE(Find<QLineEdit>(window.get(), "txtStartMin")->text(), QStringLiteral("45"));
        QCOMPARE(Find<QCheckBox>(window.get(), "chkShutDown")->isChecked(), shutDownTicked);
        QVERIFY(!Find<QCheckBox>(window.get(), "chkCloseAfterDL")->isChecked());
        QCOMPARE(Find<QLabel>(window.get(), "lblTimeNow")->text(), QStringLiteral("10:15"));
        // In waiting mode the start shown is the current time, 10:15, because the waiting boxes
        // start at zero.
        QCOMPARE(Find<QLabel>(window.get(), "lblDownloadTime")->text(),
                 fixedTime ? QStringLiteral("22:45") : QStringLiteral("10:15"));
        // The waiting label stays hidden until Activate starts a countdown.
        QVERIFY(!Find<QLabel>(window.get(), "lblWaiting")->isVisible());
        QCOMPARE(Find<QPushButton>(window.get(), "cmdSkip")->accessibleName(), QStringLiteral("Skip"));
    }

    // A screen reader hears the times, each named by its caption.
    void clockLabelsAreNamedByTheirTimes() {
        ScheduleSetup setup;
        setup.sDLtime = "22,45";
        setup.bFixedDLtime = true;
        auto window = Open(setup);
        const QList<std::tuple<const char*, const char*, QString>> labels = {
            {"lblTime", "lblTimeNow", QStringLiteral("10:15")},
            {"lblDownload", "lblDownloadTime", QStringLiteral("22:45")}};
        for (const auto& [captionName, valueName, time] : labels) {
            // Each value label must report its time as its accessible name and have exactly one
            // Label relation, pointing at its caption label.
            QAccessibleInterface* value = QAccessible::queryAccessibleInterface(Find<QLabel>(window.get(), valueName));
            QCOMPARE(value->text(QAccessible::Name), time);
            const auto captions = value->relations(QAccessible::Label);
            QCOMPARE(captions.size(), 1);
            QCOMPARE(captions.front().first->object(), Find<QLabel>(window.get(), captionName));
        }
    }

    // Clicking a ticked option unticks it and ticks its partner, so one start mode is always
    // chosen; the close and shut-down boxes exclude each other but may both be off.
    void optionPairsExcludeEachOther() {
        auto window = Open(WaitMode());
        auto* optStart = Find<QCheckBox>(window.get(), "optStart");
        auto* optWait = Find<QCheckBox>(window.get(), "optWait");
        // Ticking the fixed start enables its boxes and disables the waiting boxes.
        optStart->click();
        QVERIFY(optStart->isChecked() && !optWait->isChecked());
        QVERIFY(Find<QLineEdit>(window.get(), "txtStartMin")->isEnabled());
        QVERIFY(!Find<QLineEdit>(window.get(), "txtMinuut")->isEnabled());
        optStart->click();  // unticking one ticks the other
        QVERIFY(!optStart->isChecked() && optWait->isChecked());

        auto* close = Find<QCheckBox>(window.get(), "chkCloseAfterDL");
        auto* shutDown = Find<QCheckBox>(window.get(), "chkShutDown");
        close->click();
        shutDown->click();
        QVERIFY(shutDown->isChecked() && !close->isChecked());
        close->click();
        QVERIFY(close->isChecked() && !shutDown->isChecked());
        close->click();
        QVERIFY(!close->isChecked() && !shutDown->isChecked());  // both may be off
    }

    // Out-of-range values are replaced (minutes become 59 or 0, hours become 0), and the download
    // time label follows. With 59 minutes' wait at 10:15 it shows 11:14; 30 hours' wait shows
    // 16:15 on the next day.
    void timeBoxesCorrectWhatIsTyped_data() {
        QTest::addColumn<bool>("startMode");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("shownStart");
        QTest::newRow("waiting minutes above 59") << false << "txtMinuut"
                                                  << "75"
                                                  << "59"
                                                  << "11:14";
        QTest::newRow("waiting hours above 100") << false << "txtUur"
                                                 << "101"
                                                 << "0"
                                                 << "10:15";
        QTest::newRow("30 waiting hours") << false << "txtUur"
                                          << "30"
                                          << "30"
                                          << "16:15";
        QTest::newRow("start hour above 23") << true << "txtStartUur"
                                             << "30"
                                             << "0"
                                             << "00:45";
        QTest::newRow("start minute above 59") << true << "txtStartMin"
                                               << "60"
                                               << "0"
                                               << "22:00";
        QTest::newRow("letters are dropped") << true << "txtStartMin"
                                             << "1a2"
                                             << "12"
                                             << "22:12";
    }
    // Both modes start from sDLtime 22,45, so a corrected start hour of 0 shows 00:45 and a
    // corrected start minute of 0 shows 22:00.
    void timeBoxesCorrectWhatIsTyped() {
        QFETCH(bool, startMode);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, shownStart);
        ScheduleSetup setup;
        setup.sDLtime = "22,45";
        setup.bFixedDLtime = startMode;
        auto window = Open(setup);
        // The box name is converted to Latin-1 because Find takes a C string object name.
        SetBox(window.get(), box.toLatin1().constData(), typed);
        QCOMPARE(Find<QLineEdit>(window.get(), box.toLatin1().constData())->text(), kept);
        QCOMPARE(Find<QLabel>(window.get(), "lblDownloadTime")->text(), shownStart);
    }

    // Up from the top value wraps to 0; down from 0 wraps for minutes but stays at 0 for the start
    // hour. An empty box is read as 0, so Up gives 1.
    void arrowKeysStepAndWrap_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("start hour up wraps") << "txtStartUur"
                                             << "23" << int(Qt::Key_Up) << "0";
        QTest::newRow("start hour down stops") << "txtStartUur"
                                               << "0" << int(Qt::Key_Down) << "0";
        QTest::newRow("start minute down wraps") << "txtStartMin"
                                                 << "0" << int(Qt::Key_Down) << "59";
        QTest::newRow("waiting hours up to the limit") << "txtUur"
                                                       << "100" << int(Qt::Key_Up) << "0";
        QTest::newRow("waiting minutes up wraps") << "txtMinuut"
                                                  << "59" << int(Qt::Key_Up) << "0";
        QTest::newRow("empty box counts as 0") << "txtMinuut"
                                               << "" << int(Qt::Key_Up) << "1";
    }
    void arrowKeysStepAndWrap() {
        QFETCH(QString, box);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        ScheduleSetup setup;
        // The mode is chosen so the box under test is enabled; otherwise the key press would not
        // reach it.
        setup.bFixedDLtime = box.startsWith(QStringLiteral("txtStart"));
        auto window = Open(setup);
        QLineEdit* edit = Find<QLineEdit>(window.get(), box.toLatin1().constData());
        edit->setText(from);
        QTest::keyClick(edit, static_cast<Qt::Key>(key));
        QCOMPARE(edit->text(), to);
    }

    // Waiting 1 minute gives a 60-second countdown; the bar's maximum is one more than the wait in
    // seconds, so 61.
    void countdownFollowsTheClock() {
        auto window = Open(WaitMode());
        QSignalSpy finished(window.get(), &ScheduleWindow::scheduleFinished);
        SetBox(window.get(), "txtMinuut", QStringLiteral("1"));
        // Ticking close-after-download is what later sets bExitTallyvane in the result.
        Find<QCheckBox>(window.get(), "chkCloseAfterDL")->click();
        Find<QPushButton>(window.get(), "cmdActivate")->click();

        auto* bar = Find<QProgressBar>(window.get(), "progBar");
        auto* waiting = Find<QLabel>(window.get(), "lblWaiting");
        QVERIFY(window->CountingDown());
        QVERIFY(waiting->isVisible());
        QCOMPARE(waiting->text(), QStringLiteral("Waiting for the download to start..."));
        QCOMPARE(bar->maximum(), 61);
        // Activate and the waiting boxes are disabled while counting down, so the wait can't be
        // changed midway.
        QVERIFY(!Find<QPushButton>(window.get(), "cmdActivate")->isEnabled());
        QVERIFY(!Find<QLineEdit>(window.get(), "txtMinuut")->isEnabled());

        clock_.Advance(30s);
        // CheckClock is the step a timer would take; calling it directly means no real time
        // passes.
        window->CheckClock();
        QCOMPARE(waiting->text(), QStringLiteral("Time to wait: 30 seconds."));
        QCOMPARE(bar->value(), 31);
        // The time label shows hours and minutes only, so 10:15:30 still reads 10:15.
        QCOMPARE(Find<QLabel>(window.get(), "lblTimeNow")->text(), QStringLiteral("10:15"));
        QVERIFY(window->isVisible());
        QCOMPARE(finished.count(), 0);

        clock_.Advance(30s);
        // At 10:16:00 the wait is over: scheduleFinished is emitted once, the dialog is accepted
        // and hidden, and the result asks for a run now.
        window->CheckClock();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(window->Result().outcome, ScheduleOutcome::RunNow);
        QVERIFY(window->Result().bExitTallyvane);
        QVERIFY(!window->Result().bShutSystemDown);
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QVERIFY(!window->isVisible());
    }

    // At 22:45:20 a start time of 22:45 is counted as this minute, not tomorrow: a 1-second wait,
    // so the bar maximum is 2.
    void startTimeOfThisMinuteWaitsOneSecond() {
        clock_.Set(22, 45, 20);
        ScheduleSetup setup;
        setup.sDLtime = "22,45";
        setup.bFixedDLtime = true;
        auto window = Open(setup);
        Find<QPushButton>(window.get(), "cmdActivate")->click();
        QCOMPARE(Find<QProgressBar>(window.get(), "progBar")->maximum(), 2);
        // A check at the same second is not yet enough; one second later the run starts.
        window->CheckClock();
        QVERIFY(window->CountingDown());
        clock_.Advance(1s);
        window->CheckClock();
        QCOMPARE(window->Result().outcome, ScheduleOutcome::RunNow);
    }

    // From 22:00:00 to 23:00 the wait is 3600 seconds.
    void aComputerThatSleptStartsWhenItWakes() {
        clock_.Set(22, 0, 0);
        ScheduleSetup setup;
        setup.sDLtime = "23,0";
        setup.bFixedDLtime = true;
        auto window = Open(setup);
        Find<QPushButton>(window.get(), "cmdActivate")->click();
        window->CheckClock();
        QCOMPARE(Find<QLabel>(window.get(), "lblWaiting")->text(), QStringLiteral("Time to wait: 3600 seconds."));
        clock_.Advance(5h);  // asleep past the start time: no tick happened meanwhile
        // One check after the clock jumps five hours starts the run, since the start time has
        // passed even though no check fell on it.
        window->CheckClock();
        QCOMPARE(window->Result().outcome, ScheduleOutcome::RunNow);
    }

    void stopEndsTheWaitAtOnce() {
        ScheduleSetup setup;
        setup.bFixedDLtime = true;
        setup.bShutSystemDown = true;
        auto window = Open(setup);
        QVERIFY(Find<QCheckBox>(window.get(), "chkShutDown")->isChecked());
        Find<QPushButton>(window.get(), "cmdActivate")->click();
        // The spy is made after Activate, so it counts only what Stop causes.
        QSignalSpy finished(window.get(), &ScheduleWindow::scheduleFinished);
        Find<QPushButton>(window.get(), "cmdStop")->click();
        QCOMPARE(finished.count(), 1);  // no further tick needed
        QVERIFY(!window->CountingDown());
        // Stop drops the shut-down choice even though the box was ticked, and asks for no exit
        // either.
        QCOMPARE(window->Result().outcome, ScheduleOutcome::DontRun);
        QVERIFY(!window->Result().bShutSystemDown);
        QVERIFY(!window->Result().bExitTallyvane);
        // A tick that was already due does not start anything afterwards.
        clock_.Advance(24h);
        // A day later a check still emits nothing more: the countdown is over for good.
        window->CheckClock();
        QCOMPARE(finished.count(), 1);
    }

    // All four combinations of countdown running or not and close button or Escape.
    void closingTheWindowMeansStop_data() {
        QTest::addColumn<bool>("activated");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("before Activate, close button") << false << false;
        QTest::newRow("before Activate, Escape") << false << true;
        QTest::newRow("during the countdown, close button") << true << false;
        QTest::newRow("during the countdown, Escape") << true << true;
    }
    // Even with close-after-download ticked, closing gives DontRun and no exit request.
    void closingTheWindowMeansStop() {
        QFETCH(bool, activated);
        QFETCH(bool, byEscape);
        auto window = Open(WaitMode());
        Find<QCheckBox>(window.get(), "chkCloseAfterDL")->click();
        if (activated) Find<QPushButton>(window.get(), "cmdActivate")->click();
        if (byEscape)
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(!window->CountingDown());
        QCOMPARE(window->Result().outcome, ScheduleOutcome::DontRun);
        QVERIFY(!window->Result().bExitTallyvane);
    }

    // Skip starts the run at once, keeping the ticked shut-down choice from the setup.
    void skipDownloadsAtOnceWithTheChoices() {
        ScheduleSetup setup;
        setup.bFixedDLtime = true;
        setup.bShutSystemDown = true;
        auto window = Open(setup);
        Find<QPushButton>(window.get(), "cmdSkip")->click();
        QCOMPARE(window->Result().outcome, ScheduleOutcome::RunNow);
        QVERIFY(window->Result().bShutSystemDown);
        QVERIFY(!window->Result().bExitTallyvane);
    }

    // The language is changed during a countdown; the next CheckClock redraws the texts in Dutch.
    void relabelsInDutch() {
        auto window = Open(WaitMode());
        Find<QPushButton>(window.get(), "cmdActivate")->click();
        tv::gui::SetInterfaceLanguage("Nederlands");
        clock_.Advance(1s);
        window->CheckClock();
        // The main window's Schedule box and the window it opens use one word.
        QCOMPARE(window->windowTitle(), QStringLiteral("Planning"));
        QCOMPARE(window->windowTitle(), QString::fromStdString(tv::OwnText("MainWindow.Schedule", "Nederlands")));
        QCOMPARE(Find<QPushButton>(window.get(), "cmdSkip")->text(), QStringLiteral("&Overslaan"));
        QCOMPARE(Find<QPushButton>(window.get(), "cmdSkip")->accessibleName(), QStringLiteral("Overslaan"));
        // With the waiting boxes left at zero, the label reads 0 seconds one second after
        // Activate.
        QCOMPARE(Find<QLabel>(window.get(), "lblWaiting")->text(), QStringLiteral("Wachttijd: 0 seconden."));
    }

    // Units go to a systemd/user folder inside the scratch home; QuietSystemd lets every systemctl
    // call succeed without starting anything.
    void dailyDownloadIsSwitchedOnAndOff() {
        tv::test::ScratchDir home;
        const std::filesystem::path units = home.path() / "systemd" / "user";
        QuietSystemd tools;
        tv::UserTimer timer(units, tools);
        ScheduleSetup setup;
        setup.sDLtime = "22,45";
        setup.bFixedDLtime = true;
        setup.listName = "AEX";
        setup.sourceCode = "tiingo";
        setup.programPath = "/usr/bin/tallyvane";
        auto window = Open(setup, &timer);
        auto* everyWeekday = Find<QCheckBox>(window.get(), "chkEveryWeekday");
        auto* state = Find<QLabel>(window.get(), "lblTimerState");
        QVERIFY(!everyWeekday->isChecked());
        QCOMPARE(state->text(), QStringLiteral("No daily download is set up."));

        // Ticking the box writes the timer unit and the state label then mentions the 22:45 start.
        everyWeekday->click();
        QVERIFY(everyWeekday->isChecked());
        QVERIFY(std::filesystem::exists(units / tv::kTimerUnitName));
        QVERIFY(state->text().contains(QStringLiteral("22:45")));

        // A new window shows what is installed.
        auto again = Open(setup, &timer);
        QVERIFY(Find<QCheckBox>(again.get(), "chkEveryWeekday")->isChecked());

        // Unticking removes both the timer unit and the service unit, and no message is shown
        // along the way.
        everyWeekday->click();
        QVERIFY(!everyWeekday->isChecked());
        QVERIFY(!std::filesystem::exists(units / tv::kTimerUnitName));
        QVERIFY(!std::filesystem::exists(units / tv::kServiceUnitName));
        QVERIFY(tv::gui::MessageHooks().shown.empty());
    }

    // With no listName the request is refused: the box falls back to unticked, exactly one message
    // says why, and nothing is written to the home folder.
    void dailyDownloadNeedsAList() {
        tv::test::ScratchDir home;
        QuietSystemd tools;
        tv::UserTimer timer(home.path(), tools);
        ScheduleSetup setup;
        setup.sourceCode = "tiingo";
        auto window = Open(setup, &timer);
        auto* everyWeekday = Find<QCheckBox>(window.get(), "chkEveryWeekday");
        everyWeekday->click();
        QVERIFY(!everyWeekday->isChecked());
        QCOMPARE(tv::gui::MessageHooks().shown.size(), std::size_t{1});
        QCOMPARE(tv::gui::MessageHooks().shown.front(),
                 QStringLiteral("A daily download needs a download list and a download source."));
        QVERIFY(std::filesystem::is_empty(home.path()));
    }

    void runScheduleReturnsTheChoice() {
        tv::test::ScratchDir home;
        // HOME is pointed at the scratch folder only for the RunSchedule call and put back right
        // after, before any check that could end the test early.
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(home.path().string()));
        // The single-shot fires once the modal dialog's event loop runs, then clicks Skip in the
        // active modal widget so RunSchedule returns; a failing QVERIFY here only leaves the
        // lambda.
        QTimer::singleShot(0, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal != nullptr);
            Find<QPushButton>(modal, "cmdSkip")->click();
        });
        ScheduleSetup setup;
        const tv::gui::ScheduleResult result = tv::gui::RunSchedule(nullptr, setup);
        qputenv("HOME", savedHome);
        QCOMPARE(result.outcome, ScheduleOutcome::RunNow);
    }

    // The int column is cast to tv::ShutDownOutcome; a started shut-down gives no notice, the
    // others give one notice each, the refusal quoting the system's reason.
    void shutDownAfterRunSaysWhyNot_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("started") << 0 << ""
                                 << "";
        QTest::newRow("no right") << 1 << ""
                                  << "Insufficient rights to shut down system.";
        QTest::newRow("refused")
            << 2 << "Operation inhibited by \"backup\""
            << "The computer was not shut down. The system said: Operation inhibited by \"backup\"";
    }
    void shutDownAfterRunSaysWhyNot() {
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        AnsweringSystem system({static_cast<tv::ShutDownOutcome>(outcome), reason.toStdString()});
        tv::gui::MessageHooks().closingNotices.clear();
        // ShutDownAfterRun hands back the outcome it got from the system unchanged.
        QCOMPARE(static_cast<int>(tv::gui::ShutDownAfterRun(nullptr, system)), outcome);
        // Nobody may be there after a shut-down request: the notice does not wait.
        QVERIFY(tv::gui::MessageHooks().shown.empty());
        const auto& shown = tv::gui::MessageHooks().closingNotices;
        // A notice goes to closingNotices only when a message is expected, never to the waiting
        // messages in shown.
        QCOMPARE(shown.size(), message.isEmpty() ? std::size_t{0} : std::size_t{1});
        if (!message.isEmpty()) QCOMPARE(shown.front(), message);
    }

    // Pictures of the window during a countdown, when asked for:
    // TALLYVANE_SCREENSHOT_DIR=docs/screenshots.
    void screenshots() {
        // Skipped unless the folder variable is set, so ordinary runs write no files.
        const QByteArray folder = qgetenv("TALLYVANE_SCREENSHOT_DIR");
        if (folder.isEmpty()) QSKIP("TALLYVANE_SCREENSHOT_DIR is not set");
        // The main window gives every window this background.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, QColor(216, 228, 248));
        QApplication::setPalette(palette);
        for (const char* language : {"English", "Nederlands"}) {
            tv::gui::SetInterfaceLanguage(language);
            // From 22:14:05 plus 40 seconds the picture shows 22:14:45, with 1815 seconds left
            // until 22:45.
            clock_.Set(22, 14, 5);
            ScheduleSetup setup;
            setup.sDLtime = "22,45";
            setup.bFixedDLtime = true;
            setup.bShutSystemDown = true;
            tv::test::ScratchDir home;
            QuietSystemd tools;
            tv::UserTimer timer(home.path(), tools);
            auto window = Open(setup, &timer);
            Find<QPushButton>(window.get(), "cmdActivate")->click();
            clock_.Advance(40s);
            window->CheckClock();
            // adjustSize fits the window to its texts in each language before grabbing.
            window->adjustSize();
            const QString name = std::string(language) == "English" ? QStringLiteral("schedule-en.png")
                                                                    : QStringLiteral("schedule-nl.png");
            // The check fails if the picture can't be written to the folder.
            QVERIFY(window->grab().save(QString::fromLocal8Bit(folder) + '/' + name));
        }
    }
};

// Creates the QApplication and runs every private slot in order, with init before each test.
QTEST_MAIN(ScheduleWindowTest)
#include "ScheduleWindowTest.moc"
