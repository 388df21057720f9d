// The shut-down request and the sleep block against a fake logind on a
// private bus of its own (dbus-daemon), never the real system bus.
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QProcess>
#include <QThread>

#include "gui/schedule/LogindShutDown.h"
#include "gui/schedule/SleepInhibitor.h"

using tv::ShutDownOutcome;
using tv::gui::LogindShutDown;
using tv::gui::SleepInhibitor;

// The part of logind's manager interface the program uses. It lives on a
// thread of its own, because the program's calls block until it answers.
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // The default-built value answers "yes" and lets PowerOff succeed; SetAnswers({}) relies on
    // this.
    struct Answers {
        QString canPowerOff = QStringLiteral("yes");
        QString powerOffError;  // an error name; empty: the shut-down starts
        QString powerOffErrorText;
    };
    // What the fake saw since the last SetAnswers. The interactive-authorisation flag keeps only
    // the value of the most recent call.
    struct Calls {
        QStringList names;
        QList<bool> powerOffInteractive;
        bool interactiveAuthorisationAllowed = false;
        QStringList inhibitArguments;
    };

    // Also empties the recorded calls, so each test sees only its own calls. The mutex is needed
    // because the slots run on the logind thread while the test thread calls this.
    void SetAnswers(const Answers& answers) {
        QMutexLocker lock(&mutex_);
        answers_ = answers;
        calls_ = {};
    }
    // Returns a copy taken under the lock.
    Calls TakenCalls() {
        QMutexLocker lock(&mutex_);
        return calls_;
    }
    // The far end of the last block handed out: it reads end-of-file once
    // every copy of the block is closed.
    int inhibitReadEnd = -1;

public slots:
    QString CanPowerOff() {
        QMutexLocker lock(&mutex_);
        Record(QStringLiteral("CanPowerOff"));
        return answers_.canPowerOff;
    }
    // With an error name set, the call gets that D-Bus error as its reply; otherwise it gets an
    // empty success reply.
    void PowerOff(bool interactive) {
        QMutexLocker lock(&mutex_);
        Record(QStringLiteral("PowerOff"));
        calls_.powerOffInteractive << interactive;
        if (!answers_.powerOffError.isEmpty()) sendErrorReply(answers_.powerOffError, answers_.powerOffErrorText);
    }
    // Hands out the write end of a new pipe and keeps the read end. Non-blocking makes read return
    // -1 while the pipe is open and empty, and 0 once every write copy is closed. A failed pipe
    // returns an invalid descriptor.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode) {
        QMutexLocker lock(&mutex_);
        Record(QStringLiteral("Inhibit"));
        calls_.inhibitArguments = {what, who, why, mode};
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return {};
        // Only the newest read end is kept; an earlier one is closed here.
        if (inhibitReadEnd >= 0) ::close(inhibitReadEnd);
        inhibitReadEnd = ends[0];
        QDBusUnixFileDescriptor handle(ends[1]);  // takes a copy
        ::close(ends[1]);
        return handle;
    }

private:
    // Called with the mutex held. message() is the D-Bus call now being handled, which
    // QDBusContext provides.
    void Record(const QString& name) {
        calls_.names << name;
        calls_.interactiveAuthorisationAllowed = message().isInteractiveAuthorizationAllowed();
    }

    QMutex mutex_;
    Answers answers_;
    Calls calls_;
};

class LogindShutDownTest : public QObject {
    Q_OBJECT
private:
    QProcess busDaemon_;
    QProcess bystander_;  // a program that must outlive every request
    QThread logindThread_;
    FakeLogind* logind_ = nullptr;
    QString address_;

    // connectToBus with a name already in use returns that connection, so every call hands back
    // the same "client" connection.
    QDBusConnection ClientBus() { return QDBusConnection::connectToBus(address_, QStringLiteral("client")); }

    // Runs on the logind thread, which owns the "logind" connection. The blocking call returns
    // only after the name is added or removed, so the next request sees the change.
    void SetLogindOnBus(bool present) {
        QMetaObject::invokeMethod(
            logind_,
            [present] {
                QDBusConnection bus(QStringLiteral("logind"));
                if (present)
                    bus.registerService(tv::gui::kLogindService);
                else
                    bus.unregisterService(tv::gui::kLogindService);
            },
            Qt::BlockingQueuedConnection);
    }

private slots:
    // Skips the whole class where dbus-daemon is missing. Otherwise it starts a private daemon in
    // the foreground that prints its address on stdout.
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        busDaemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                         QStringLiteral("--print-address=1")});
        QVERIFY(busDaemon_.waitForStarted());
        while (!busDaemon_.canReadLine()) QVERIFY(busDaemon_.waitForReadyRead());
        address_ = QString::fromUtf8(busDaemon_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());

        // Created without a parent so it can be moved to the thread; cleanupTestCase deletes it
        // after the thread stops.
        logind_ = new FakeLogind;
        logind_->moveToThread(&logindThread_);
        logindThread_.start();
        bool registered = false;
        // The connection is opened and the object exported on the logind thread, so calls are
        // answered there while the test thread is blocked waiting for them. Capturing registered
        // by reference is fine only because the call blocks until the lambda finishes.
        QMetaObject::invokeMethod(
            logind_,
            [this, &registered] {
                QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("logind"));
                registered = bus.registerObject(tv::gui::kLogindPath, logind_, QDBusConnection::ExportAllSlots) &&
                             bus.registerService(tv::gui::kLogindService);
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(registered);

        bystander_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(bystander_.waitForStarted());
    }

    // Also runs after a skip, when logind_ is still null. The connection is closed on its own
    // thread, and the thread is stopped before the object living on it is deleted.
    void cleanupTestCase() {
        if (logind_ != nullptr) {
            QMetaObject::invokeMethod(
                logind_, [] { QDBusConnection::disconnectFromBus(QStringLiteral("logind")); },
                Qt::BlockingQueuedConnection);
            logindThread_.quit();
            logindThread_.wait();
            if (logind_->inhibitReadEnd >= 0) ::close(logind_->inhibitReadEnd);
            delete logind_;
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        bystander_.kill();
        bystander_.waitForFinished();
        busDaemon_.kill();
        busDaemon_.waitForFinished();
    }

    // outcome is compared with the integer value of the result's enum. A reason is checked only
    // where one is given. "na" must give "CanPowerOff: na", and the in-progress error must carry
    // logind's error text.
    void outcomes_data() {
        QTest::addColumn<QString>("canPowerOff");
        QTest::addColumn<QString>("powerOffError");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("powerOffAsked");
        QTest::addColumn<QString>("reason");
        QTest::newRow("allowed") << "yes"
                                 << "" << 0 << true << "";
        QTest::newRow("not allowed") << "no"
                                     << "" << 1 << false << "";
        QTest::newRow("only with a password") << "challenge"
                                              << "" << 1 << false << "";
        QTest::newRow("refused by the access rules") << "yes"
                                                     << "org.freedesktop.DBus.Error.AccessDenied" << 1 << true << "";
        QTest::newRow("another shut-down going on") << "yes"
                                                    << "org.freedesktop.login1.OperationInProgress" << 2 << true
                                                    << "There's already a shutdown or sleep operation in progress";
        QTest::newRow("not available here") << "na"
                                            << "" << 2 << false << "CanPowerOff: na";
    }
    void outcomes() {
        QFETCH(QString, canPowerOff);
        QFETCH(QString, powerOffError);
        QFETCH(int, outcome);
        QFETCH(bool, powerOffAsked);
        QFETCH(QString, reason);
        // The same error text goes with every row, but only rows that name an error send it.
        logind_->SetAnswers(
            {canPowerOff, powerOffError, QStringLiteral("There's already a shutdown or sleep operation in progress")});

        const tv::ShutDownResult result = LogindShutDown(ClientBus()).ShutDown();

        QCOMPARE(static_cast<int>(result.outcome), outcome);
        if (!reason.isEmpty()) QCOMPARE(QString::fromStdString(result.reason), reason);
        const FakeLogind::Calls calls = logind_->TakenCalls();
        QCOMPARE(calls.names.contains(QStringLiteral("PowerOff")), powerOffAsked);
        // Never a password prompt: nobody may be there to answer it.
        QVERIFY(!calls.interactiveAuthorisationAllowed);
        // Every PowerOff must have been asked with interactive set to false.
        for (bool interactive : calls.powerOffInteractive) QVERIFY(!interactive);
        // Asking logind is all the program does; other programs are left alone.
        QCOMPARE(bystander_.state(), QProcess::Running);
    }

    // Only the service name is dropped; the object stays exported. The name is put back before the
    // checks, so a failing check cannot leave later tests without logind.
    void noLogindIsARefusalWithItsReason() {
        SetLogindOnBus(false);
        const tv::ShutDownResult result = LogindShutDown(ClientBus()).ShutDown();
        SetLogindOnBus(true);
        QCOMPARE(result.outcome, ShutDownOutcome::Refused);
        QVERIFY(!result.reason.empty());

        // A connection under a name that was never opened is refused as well.
        const tv::ShutDownResult noBus = LogindShutDown(QDBusConnection(QStringLiteral("never-connected"))).ShutDown();
        QCOMPARE(noBus.outcome, ShutDownOutcome::Refused);
        QCOMPARE(bystander_.state(), QProcess::Running);
    }

    void sleepBlockIsHeldAndGivenBack() {
        logind_->SetAnswers({});
        SleepInhibitor inhibitor(ClientBus());
        QVERIFY(inhibitor.Acquire(QStringLiteral("Waiting for the download to start...")));
        QVERIFY(inhibitor.Held());
        // A second Acquire while held returns true without a second Inhibit call.
        QVERIFY(inhibitor.Acquire(QStringLiteral("again")));  // held once, not twice
        const FakeLogind::Calls calls = logind_->TakenCalls();
        QCOMPARE(calls.names, QStringList{QStringLiteral("Inhibit")});
        QCOMPARE(calls.inhibitArguments,
                 (QStringList{"idle:sleep", "Tallyvane", "Waiting for the download to start...", "block"}));

        char byte = 0;
        // Nothing has been written and the write end is still open, so the non-blocking read fails
        // with -1 instead of waiting.
        QCOMPARE(::read(logind_->inhibitReadEnd, &byte, 1), ssize_t{-1});  // still held: nothing, no end
        inhibitor.Release();
        QVERIFY(!inhibitor.Held());
        // Retried because the close may take a moment to reach this end. A read of 0 means every
        // copy of the write end is closed.
        QTRY_COMPARE(::read(logind_->inhibitReadEnd, &byte, 1), ssize_t{0});
    }

    void sleepBlockWithoutLogindIsNoError() {
        // The name is put back right after Acquire, before the checks, for the same reason as in
        // the shut-down test.
        SetLogindOnBus(false);
        SleepInhibitor inhibitor(ClientBus());
        const bool held = inhibitor.Acquire(QStringLiteral("x"));
        SetLogindOnBus(true);
        QVERIFY(!held);
        QVERIFY(!inhibitor.Held());
        // Release on an inhibitor that holds nothing is called here and must not fail.
        inhibitor.Release();
    }
};

QTEST_GUILESS_MAIN(LogindShutDownTest)
#include "LogindShutDownTest.moc"
