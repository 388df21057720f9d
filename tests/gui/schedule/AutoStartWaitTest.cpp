// The start-up wait of "Auto start", with a clock the test moves.
#include <QtTest>

#include <ctime>
#include <memory>

#include <QDBusConnection>

#include "gui/common/UiTexts.h"
#include "gui/schedule/AutoStartWait.h"
#include "gui/schedule/SleepInhibitor.h"

using namespace std::chrono_literals;
using tv::gui::AutoStartWait;

namespace {

// The time sits behind a shared_ptr so the clocks handed to waits read the value that a test later
// changes through now.
struct TestClock {
    std::shared_ptr<tv::TimePoint> now = std::make_shared<tv::TimePoint>();
    // Builds a fixed day at the given UTC time with timegm; tm_mon counts from zero.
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
    tv::Clock AsClock() const {
        // The lambda copies the shared_ptr, so the clock stays valid however long the wait keeps
        // it, and each call reads the current time.
        return [now = now] { return *now; };
    }
};

// A wait that never reaches a real logind.
std::unique_ptr<AutoStartWait> MakeWait(const TestClock& clock) {
    // No parent and the test clock. The inhibitor gets a QDBusConnection looked up by a name under
    // which no connection was ever opened.
    return std::make_unique<AutoStartWait>(
        nullptr, clock.AsClock(),
        std::make_unique<tv::gui::SleepInhibitor>(QDBusConnection(QStringLiteral("no-bus-in-tests"))));
}

}  // namespace

class AutoStartWaitTest : public QObject {
    Q_OBJECT
private:
    TestClock clock_;

private slots:
    // Sets TZ to UTC and reloads it, so local time and the UTC instants that Set builds are the
    // same clock time.
    void initTestCase() {
        qputenv("TZ", "UTC");
        ::tzset();
        tv::gui::SetInterfaceLanguage("English");
    }
    // Every test starts at 22:00:00.
    void init() { clock_.Set(22, 0, 0); }

    void countsOnlyWithAutoStartAndAFixedTime_data() {
        QTest::addColumn<bool>("autoStart");
        QTest::addColumn<bool>("fixedTime");
        QTest::addColumn<bool>("waits");
        QTest::newRow("both") << true << true << true;
        QTest::newRow("auto start without a fixed time") << true << false << false;
        QTest::newRow("fixed time without auto start") << false << true << false;
    }
    void countsOnlyWithAutoStartAndAFixedTime() {
        QFETCH(bool, autoStart);
        QFETCH(bool, fixedTime);
        QFETCH(bool, waits);
        auto wait = MakeWait(clock_);
        QSignalSpy started(wait.get(), &AutoStartWait::waitStarted);
        QSignalSpy run(wait.get(), &AutoStartWait::startRun);
        // The arguments are the fixed time as "hour,minute", auto start, fixed time, and the flag
        // the command-line test sets. Without both auto start and a fixed time, Begin returns
        // false and nothing counts down.
        QCOMPARE(wait->Begin("22,30", autoStart, fixedTime, false), waits);
        QCOMPARE(wait->Waiting(), waits);
        QCOMPARE(started.count(), waits ? 1 : 0);
        // Lets any queued start through before checking that none came.
        QCoreApplication::processEvents();
        QCOMPARE(run.count(), 0);
    }

    void waitsForTheFixedTime() {
        auto wait = MakeWait(clock_);
        QSignalSpy activity(wait.get(), &AutoStartWait::activityChanged);
        QSignalSpy progress(wait.get(), &AutoStartWait::progressChanged);
        QSignalSpy run(wait.get(), &AutoStartWait::startRun);
        // From 22:00:00 to 22:01 is 60 seconds, and the bar starts at 0 of 61.
        QVERIFY(wait->Begin("22,1", true, true, false));
        QCOMPARE(activity.first().first().toString(), QStringLiteral("Waiting for the download to start..."));
        QCOMPARE(progress.first(), (QVariantList{0, 61}));

        *clock_.now += 20s;
        wait->CheckClock();
        QCOMPARE(activity.last().first().toString(), QStringLiteral("Time to wait: 40 seconds."));
        // After 20 s, 40 seconds remain and the bar stands at 21 of 61.
        QCOMPARE(progress.last(), (QVariantList{21, 61}));
        QCOMPARE(run.count(), 0);

        *clock_.now += 40s;
        // At 22:01:00 the time is reached: the run starts once and the wait ends.
        wait->CheckClock();
        QCOMPARE(run.count(), 1);
        QVERIFY(!wait->Waiting());
        wait->CheckClock();  // a late tick starts nothing more
        QCOMPARE(run.count(), 1);
    }

    void timeOfThisMinuteStartsAtOnce() {
        // At 22:01:30 a fixed time of 22:01 is already in the current minute, so the run is not
        // pushed back.
        clock_.Set(22, 1, 30);
        auto wait = MakeWait(clock_);
        QSignalSpy run(wait.get(), &AutoStartWait::startRun);
        QVERIFY(wait->Begin("22,1", true, true, false));
        QTRY_COMPARE(run.count(), 1);  // at the first turn of the event loop, with the clock standing still
    }

    void commandLineRunStartsWithoutWaiting() {
        auto wait = MakeWait(clock_);
        QSignalSpy run(wait.get(), &AutoStartWait::startRun);
        // 23:59 is far off, yet with the last flag set the run starts without a wait. Begin still
        // returns true while Waiting() is false.
        QVERIFY(wait->Begin("23,59", true, true, true));
        QVERIFY(!wait->Waiting());
        QTRY_COMPARE(run.count(), 1);
    }

    void stopEndsTheWaitWithoutARun() {
        auto wait = MakeWait(clock_);
        QSignalSpy run(wait.get(), &AutoStartWait::startRun);
        QSignalSpy stopped(wait.get(), &AutoStartWait::stopped);
        QSignalSpy progress(wait.get(), &AutoStartWait::progressChanged);
        QVERIFY(wait->Begin("22,30", true, true, false));
        // Stopping emits stopped once and resets the bar to 0 of 1.
        wait->Stop();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(progress.last(), (QVariantList{0, 1}));
        QVERIFY(!wait->Waiting());
        *clock_.now += 1h;
        wait->CheckClock();
        QCoreApplication::processEvents();
        QCOMPARE(run.count(), 0);
    }
};

QTEST_GUILESS_MAIN(AutoStartWaitTest)
#include "AutoStartWaitTest.moc"
