#include "gui/WindowProgram.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QSessionManager>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include "model/Folders.h"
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
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tallyvane")));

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
    // TALLYVANE_GUI_SCREENSHOT=<file.png>: a picture of the window, during the
    // run when one is pressed automatically, else shortly after the start.
    const char* screenshot = std::getenv("TALLYVANE_GUI_SCREENSHOT");
    if (screenshot != nullptr && *screenshot != '\0') {
        const QString file = QString::fromLocal8Bit(screenshot);
        auto grab = [&window, file] { window.grab().save(file); };
        if (autorun.empty()) {
            QTimer::singleShot(1500, &window, grab);
        } else {
            auto* bar = window.findChild<QProgressBar*>(QStringLiteral("progBar"));
            auto taken = std::make_shared<bool>(false);
            QObject::connect(bar, &QProgressBar::valueChanged, &window, [bar, taken, grab](int value) {
                if (*taken || value < std::max(2, bar->maximum() / 3)) return;
                *taken = true;
                grab();
            });
        }
    }
    return QApplication::exec();
}

}  // namespace tv::gui
