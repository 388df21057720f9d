#include "gui/WindowProgram.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QSessionManager>
#include <QProgressBar>
#include <QTextStream>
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

namespace {

// Prints the monotonic clock when the window has been painted for the first
// time and quits: the start-up benchmark compares it with its own clock
// taken just before it started the program.
class FirstPaintReporter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            QTimer::singleShot(0, this, [] {  // after the paint has been done
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("shown %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported_ = false;
};

// Notes every window as it appears ("window"), and again whenever a shown
// window changes its size ("resized"), for a test that watches the program
// from outside and clicks like a person: the window's class, name, native id
// and title, then each named button on it: enabled or not, ticked or not, and
// its centre in window coordinates. Written once the event has been handled, so
// the buttons are in the state and place the person sees.
class ShownWindowsLog final : public QObject {
public:
    ShownWindowsLog(QString file, QObject* parent) : QObject(parent), file_(std::move(file)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show;
        if ((shown || event->type() == QEvent::Resize) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && (shown || widget->isVisible()))
                QTimer::singleShot(0, widget, [this, widget, shown] { Write(*widget, shown ? "window" : "resized"); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Write(QWidget& window, const char* what) const {
        QFile file(file_);
        if (!file.open(QIODevice::Append | QIODevice::Text)) return;
        QTextStream out(&file);
        out << what << ' ' << window.metaObject()->className() << " name=" << window.objectName()
            << " id=" << window.winId() << '\n';
        out << "  title " << window.windowTitle() << '\n';
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            if (button->objectName().isEmpty() || !button->isVisible()) continue;
            const QPoint centre = button->mapTo(&window, button->rect().center());
            out << "  button " << button->objectName() << (button->isEnabled() ? " enabled" : " disabled")
                << (button->isChecked() ? " checked" : " unchecked") << " at " << centre.x() << ' ' << centre.y()
                << '\n';
        }
        out << "end\n";
    }

    QString file_;
};

}  // namespace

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

    // TALLYVANE_GUI_WINDOW_LOG=<file>: see ShownWindowsLog.
    if (const char* log = std::getenv("TALLYVANE_GUI_WINDOW_LOG"); log != nullptr && *log != '\0')
        app.installEventFilter(new ShownWindowsLog(QString::fromLocal8Bit(log), &app));

    MainWindow window;
    // TALLYVANE_GUI_QUIT_WHEN_SHOWN=1: see FirstPaintReporter.
    if (const char* quit = std::getenv("TALLYVANE_GUI_QUIT_WHEN_SHOWN"); quit != nullptr && *quit == '1')
        window.installEventFilter(new FirstPaintReporter(&window));
    // The desktop session ends: keep the choices as Exit would.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.SaveDownloadChoicesNow(); });
    window.StartUp(ExecutableFolder());

    const std::string autorun =
        std::getenv("TALLYVANE_GUI_AUTORUN") != nullptr ? std::getenv("TALLYVANE_GUI_AUTORUN") : "";
    if (autorun == "schedule-close") {
        // As a person would: tick Schedule, press GO, and in the schedule
        // window tick "Close Tallyvane after downloading" and press Skip.
        // From then on nobody touches the program: it must end by itself.
        QTimer::singleShot(1000, &window, [&window] {
            if (auto* schedule = window.findChild<QCheckBox*>(QStringLiteral("chkSchedule"))) schedule->click();
            auto* answer = new QTimer(&window);
            answer->setInterval(100);
            QObject::connect(answer, &QTimer::timeout, &window, [answer] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal == nullptr || modal->objectName() != QStringLiteral("frmSchedule")) return;
                answer->stop();
                if (auto* close = modal->findChild<QCheckBox*>(QStringLiteral("chkCloseAfterDL"))) close->click();
                if (auto* skip = modal->findChild<QAbstractButton*>(QStringLiteral("cmdSkip"))) skip->click();
            });
            answer->start();
            if (auto* go = window.findChild<QToolButton*>(QStringLiteral("cmdGO"))) go->click();
        });
    }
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
