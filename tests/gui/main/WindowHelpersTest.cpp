// Small rules of the windows: where the main window opens, and how a notice
// splits its text in two lines.
#include <QtTest>

#include "gui/common/MessageWindows.h"
#include "gui/main/WindowPosition.h"

using tv::gui::KeptOnScreen;
using tv::gui::RememberedPosition;

class WindowHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void windowStaysOnAScreen_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QPoint>("expected");
        // Two screens side by side: 1920x1080 and 1280x1024 to its right.
        QTest::newRow("on the first screen") << " 1500" << " 1500" << QPoint(100, 100);
        QTest::newRow("on the second screen") << " 30000" << " 3000" << QPoint(2000, 200);
        QTest::newRow("right of both screens") << " 60000" << " 1500" << QPoint(660, 290);
        QTest::newRow("above the screens") << " 1500" << "-3000" << QPoint(660, 290);
        QTest::newRow("below the second screen") << " 30000" << " 16000" << QPoint(660, 290);
        QTest::newRow("partly off the left edge, title bar reachable") << "-3000" << " 1500" << QPoint(-200, 100);
        QTest::newRow("nothing remembered") << "" << "" << QPoint(660, 290);
        QTest::newRow("not a number") << "left" << "top" << QPoint(660, 290);
    }
    void windowStaysOnAScreen() {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QPoint, expected);
        const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QCOMPARE(KeptOnScreen(RememberedPosition(x.toStdString(), y.toStdString()), QSize(600, 500), screens),
                 expected);
    }

    void noticeSplitsInTwoLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank after the middle") << "Information downloaded and saved."
                                                << "Information downloaded \nand saved.";
        QTest::newRow("no blank from the middle on") << "Nothing downloaded." << "\nNothing downloaded.";
        QTest::newRow("blank exactly at the middle") << "abc def" << "abc \ndef";
        QTest::newRow("one word") << "Error" << "\nError";
    }
    void noticeSplitsInTwoLines() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(tv::gui::SplitInTwoLines(text), shown);
    }
};

QTEST_MAIN(WindowHelpersTest)
#include "WindowHelpersTest.moc"
