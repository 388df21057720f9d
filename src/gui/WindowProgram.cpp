#include "gui/WindowProgram.h"

#include <cstdlib>

#include <QApplication>
#include <QLabel>

namespace tv::gui {

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

int RunWindowProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyvane"));
    QLabel placeholder(QStringLiteral("Tallyvane"));
    placeholder.show();
    return QApplication::exec();
}

}  // namespace tv::gui
