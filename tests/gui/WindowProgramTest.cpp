// The choice between the window and the terminal at start-up.
#include <QtTest>

#include <cstdlib>

#include "gui/WindowProgram.h"

class WindowProgramTest : public QObject {
    Q_OBJECT
private slots:
    void displayIsNamedByTheEnvironment() {
        // The test runs with QT_QPA_PLATFORM=offscreen, which counts as a display.
        QVERIFY(tv::gui::DisplayAvailable());
        const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        QVERIFY(!tv::gui::DisplayAvailable());
        qputenv("QT_QPA_PLATFORM", saved);
    }
};

QTEST_GUILESS_MAIN(WindowProgramTest)
#include "WindowProgramTest.moc"
