// Small rules of the windows: where the main window opens, and how a notice
// splits its text in two lines.
#include <QtTest>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>

#include "gui/common/MessageWindows.h"
#include "gui/main/WindowPosition.h"

using tv::gui::KeptOnScreen;
using tv::gui::RememberedPosition;

class WindowHelpersTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the remembered x and y as text, as they would stand in the settings file,
    // including the leading blank. Expected is the top-left corner that KeptOnScreen returns for a
    // 600x500 window. The fallback point (660, 290) is what centres that window on the first
    // 1920x1080 screen: (1920-600)/2 = 660 and (1080-500)/2 = 290.
    void windowStaysOnAScreen_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QPoint>("expected");
        // Two screens side by side: 1920x1080 and 1280x1024 to its right.
        QTest::newRow("on the first screen") << " 1500"
                                             << " 1500" << QPoint(100, 100);
        QTest::newRow("on the second screen") << " 30000"
                                              << " 3000" << QPoint(2000, 200);
        QTest::newRow("right of both screens") << " 60000"
                                               << " 1500" << QPoint(660, 290);
        QTest::newRow("above the screens") << " 1500"
                                           << "-3000" << QPoint(660, 290);
        QTest::newRow("below the second screen") << " 30000"
                                                 << " 16000" << QPoint(660, 290);
        // Here the window is accepted at a negative x, because part of it, with its title bar,
        // still lies on the first screen.
        QTest::newRow("partly off the left edge, title bar reachable") << "-3000"
                                                                       << " 1500" << QPoint(-200, 100);
        // Empty text and text that is not a number get the same fallback as a position off every
        // screen.
        QTest::newRow("nothing remembered") << ""
                                            << "" << QPoint(660, 290);
        QTest::newRow("not a number") << "left"
                                      << "top" << QPoint(660, 290);
    }
    void windowStaysOnAScreen() {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QPoint, expected);
        // The screens are passed in rather than read from the machine, so the expected points hold
        // on any display setup.
        const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QCOMPARE(KeptOnScreen(RememberedPosition(x.toStdString(), y.toStdString()), QSize(600, 500), screens),
                 expected);
    }

    // The real windows: they fit the screen however long the text, have no
    // close box, and end by a button or Escape.
    void messageWindowsFitAndCloseByButtonsOrEscape_data() {
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("answer");
        QTest::newRow("notice, Escape") << false << true << 0;
        QTest::newRow("question, Escape answers 0") << true << true << 0;
        QTest::newRow("question, second button") << true << false << 2;
    }
    // The poll timer is started before the call because MsgCstm and ShowMessage block until the
    // box closes. The timer fires inside their own event loop, records the box's size and
    // close-box flag, then ends the box. If the timer never finds a modal dialog, seen stays
    // invalid and the first QVERIFY fails.
    void messageWindowsFitAndCloseByButtonsOrEscape() {
        QFETCH(bool, question);
        QFETCH(bool, escape);
        QFETCH(int, answer);
        tv::gui::MessageHooks() = {};
        QString longText;
        // About 4000 words is far more text than any screen can hold, so the window has to cap its
        // own size to pass.
        for (int i = 0; i < 4000; ++i) longText += QStringLiteral("word%1 ").arg(i);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QSize seen;
        bool closeBox = true;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            // The timer is stopped first, so the box is handled exactly once even while the click
            // or key runs a nested loop.
            poll.stop();
            seen = box->size();
            closeBox = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            if (!qEnvironmentVariableIsEmpty("TALLYVANE_SHOT_DIR"))
                box->grab().save(qEnvironmentVariable("TALLYVANE_SHOT_DIR") + u'/' + box->objectName() + ".png");
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->findChild<QPushButton*>(QStringLiteral("btnAction1"))->click();
        });
        poll.start(10);
        if (question) {
            tv::Question q;
            q.prompt = longText.toStdString();
            q.title = "Save download?";
            q.icon = tv::MsgIcon::Question;
            q.buttons = {"Yes", "No"};
            QCOMPARE(tv::gui::MsgCstm(nullptr, q).button, answer);
        } else {
            tv::MessageOptions options;
            options.showFolderLink = true;
            tv::gui::ShowMessage(nullptr, longText, options);
        }
        QVERIFY(seen.isValid());
        QVERIFY(!closeBox);
        QVERIFY(seen.width() <= screen.width());
        QVERIFY(seen.height() <= screen.height());
    }

    // The text of a notice is a Tab stop only when there is something to scroll.
    void noticeTextIsATabStopOnlyWhenItScrolls_data() {
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("tabStop");
        QTest::newRow("short text") << 6 << false;
        QTest::newRow("text longer than the screen") << 4000 << true;
    }
    void noticeTextIsATabStopOnlyWhenItScrolls() {
        QFETCH(int, words);
        QFETCH(bool, tabStop);
        tv::gui::MessageHooks() = {};
        QString text;
        for (int i = 0; i < words; ++i) text += QStringLiteral("word%1 ").arg(i);
        QStringList reached;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            poll.stop();
            box->activateWindow();
            // When the box cannot be made active, it is closed by Escape at once. reached then
            // stays empty, so the check below fails instead of the test hanging on an open modal
            // box.
            if (!QTest::qWaitForWindowActive(box)) return QTest::keyClick(box, Qt::Key_Escape);
            // Before each of six Tab presses, the name of the focused widget is recorded. The box
            // itself stands in when nothing has focus, so a lost focus shows up in the list as
            // MyMsgbox.
            for (int tab = 0; tab < 6; ++tab) {
                QWidget* focused = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : box;
                reached << focused->objectName();
                QTest::keyClick(focused, Qt::Key_Tab);
            }
            QTest::keyClick(box, Qt::Key_Escape);
        });
        poll.start(10);
        tv::gui::ShowMessage(nullptr, text);
        // Six names with no MyMsgbox among them means that focus sat on a control at every step.
        QVERIFY(reached.size() == 6 && !reached.contains(QStringLiteral("MyMsgbox")));  // the keys reached controls
        QVERIFY2(reached.contains(QStringLiteral("scrollMsg")) == tabStop, qPrintable(reached.join(u',')));
    }

    void noticeSplitsInTwoLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank after the middle") << "Information downloaded and saved."
                                                << "Information downloaded \nand saved.";
        QTest::newRow("no blank from the middle on") << "Nothing downloaded."
                                                     << "\nNothing downloaded.";
        QTest::newRow("blank exactly at the middle") << "abc def"
                                                     << "abc \ndef";
        QTest::newRow("one word") << "Error"
                                  << "\nError";
    }
    // The rows expect a break after the first blank at or after the middle of the text. For
    // "Information downloaded and saved." (33 characters, middle 16) the first such blank is at
    // index 22, after "downloaded". "Nothing downloaded." (19 characters, middle 9) has its only
    // blank at 7, before the middle, so the text gets just a leading line break.
    void noticeSplitsInTwoLines() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(tv::gui::SplitInTwoLines(text), shown);
    }

    // A notice for a run nobody watches: the caller goes on at once, the
    // notice shows how long it stays, and it closes by itself.
    void closingNoticeNeverWaitsForAPerson() {
        tv::gui::MessageHooks() = {};
        QWidget owner;
        owner.show();
        QElapsedTimer clock;
        clock.start();
        // The notice is asked to stay for 2 seconds.
        tv::gui::ShowClosingNotice(&owner, QStringLiteral("Information downloaded and saved."), 2);
        // A return well under the notice's lifetime shows that the call did not wait in a loop of
        // its own until the notice closed.
        QVERIFY(clock.elapsed() < 1000);  // returned without a nested wait
        QDialog* notice = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("MyMsgbox") && top->isVisible())
                notice = qobject_cast<QDialog*>(top);
        QVERIFY(notice != nullptr);
        QVERIFY(!notice->isModal());
        QVERIFY(tv::gui::ClosingNoticesOpen());
        auto* countdown = notice->findChild<QLabel*>(QStringLiteral("lblClosesIn"));
        QVERIFY(countdown != nullptr);
        QCOMPARE(countdown->text(), QStringLiteral("This message closes by itself in 2 s."));
        // A picture of it, when asked for: TALLYVANE_SCREENSHOT_DIR=<folder>.
        if (const QByteArray shots = qgetenv("TALLYVANE_SCREENSHOT_DIR"); !shots.isEmpty())
            notice->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/closing-notice-en.png"));
        // The countdown text is expected to tick down from 2 s to 1 s within 3 seconds, and the
        // notice to be gone within 5.
        QTRY_COMPARE_WITH_TIMEOUT(countdown->text(), QStringLiteral("This message closes by itself in 1 s."), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!tv::gui::ClosingNoticesOpen(), 5000);
    }
};

// QTEST_MAIN builds the QApplication that the message windows need, then runs each private slot
// with every row of its _data function.
QTEST_MAIN(WindowHelpersTest)
#include "WindowHelpersTest.moc"
