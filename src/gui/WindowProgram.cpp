#include "gui/WindowProgram.h"

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <QToolButton>

#include "app/Folders.h"
#include "gui/main/MainWindow.h"

namespace tv::gui {

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

QPalette ProgramPalette(const QPalette& base) {
    QPalette palette = base;
    const QColor background(216, 228, 248);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    return palette;
}

int RunWindowProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyvane"));
    QApplication::setDesktopFileName(QStringLiteral("tallyvane"));
    QApplication::setPalette(ProgramPalette(QApplication::palette()));

    MainWindow window;
    // The desktop session ends: keep the choices as Exit would.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.SaveDownloadChoicesNow(); });
    window.StartUp(ExecutableFolder());

    const std::string autorun = std::getenv("TALLYVANE_GUI_AUTORUN") != nullptr ? std::getenv("TALLYVANE_GUI_AUTORUN") : "";
    if (autorun == "go" || autorun == "go-exit") {
        if (autorun == "go-exit")
            QObject::connect(&window, &MainWindow::runFinished, &window, [&window] { window.close(); });
        QTimer::singleShot(1000, &window, [&window] { window.cmdGo_Click(); });
    }
    return QApplication::exec();
}

}  // namespace tv::gui
