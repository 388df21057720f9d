// How long the window's event loop stalls while it downloads a list of
// 1,000 funds from servicesim. A timer in the GUI thread fires every 5 ms and
// records the gap between its ticks from the press on GO until the run has
// ended; the longest gap is the longest time the window could not react.
// The window is the real main window in a scratch home, driven as a person
// would (the Tiingo button, the list, GO); notices are answered by the
// message test hooks so that nothing waits for a person.
//
//   build/bench/window_stall_bench [funds] [latency-ms ...] [--year]
//
// Default: 1,000 funds at 0 and at 20 ms per answer, historical quotes over
// the range the window starts with; --year asks for one year instead (the
// start year one before the end year), as for a whole exchange's year. The
// ticks go on for two seconds after the run while its report window opens,
// and that stretch is shown on its own. Default platform: on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise (under Xvfb:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/window_stall_bench).
// Each long gap is shown with the GUI thread's CPU time within it: little
// CPU means the thread waited (a busy machine), much means our own work.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/WindowProgram.h"
#include "download/services/tiingo/Tiingo.h"
#include "gui/common/MessageWindows.h"
#include "gui/main/MainWindow.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace {

namespace fs = std::filesystem;
using tv::gui::MainWindow;

constexpr int kTickMs = 5;

// CPU time of the calling thread: tells a stall of our own work from the
// thread simply not being scheduled on a busy machine.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Settings, lists, documents and the temporary folder inside a scratch folder.
struct ScratchHome {
    tv::test::ScratchDir dir;
    ScratchHome() {
        fs::create_directories(dir.path() / "tmp");
        qputenv("HOME", dir.path().string().c_str());
        qputenv("XDG_CONFIG_HOME", (dir.path() / ".config").string().c_str());
        qputenv("XDG_DATA_HOME", (dir.path() / ".local/share").string().c_str());
        qputenv("TMPDIR", (dir.path() / "tmp").string().c_str());
        qunsetenv("XDG_DOCUMENTS_DIR");
    }
    void WriteList(const std::string& name, int funds) const {
        const fs::path folder = dir.path() / ".local/share/Tallyvane";
        fs::create_directories(folder);
        std::string text;
        for (int i = 0; i < funds; ++i) text += "F" + std::to_string(10000 + i) + ",Fund " + std::to_string(i) + "\r\n";
        tv::test::WriteAll(folder / (name + " List.csv"), text);
    }
};

std::size_t FilesUnder(const std::string& folder) {
    std::size_t count = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        count += it->is_regular_file();
    return count;
}

double Percentile(std::vector<double> sorted, double share) {
    if (sorted.empty()) return 0;
    const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

struct Stalls {
    std::vector<double> gapsMs;
    std::vector<double> tickAtSeconds;  // when each gap ended, from the press on GO
    std::vector<double> gapCpuMs;       // the GUI thread's CPU time within each gap
    double runSeconds = 0;
    long progressSignals = 0;
    long activitySignals = 0;
    std::size_t files = 0;
    std::size_t notices = 0;
    bool converted = false;
    double goWallMs = 0, goCpuMs = 0;    // the press on GO itself
    double guiCpuMs = 0;                 // the GUI thread's CPU time during the run
    std::vector<double> afterRunGapsMs;  // the two seconds after the run, while its report opens
};

QString DateBox(const MainWindow& window, const char* name) {
    return window.findChild<QComboBox*>(QString::fromLatin1(name))->currentText();
}

Stalls MeasureOneRun(int funds, int latencyMs, bool oneYear) {
    // Each home points TMPDIR into itself; the next one is made in the real one.
    static const QByteArray realTemporary = qgetenv("TMPDIR");
    if (realTemporary.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", realTemporary);
    ScratchHome home;
    home.WriteList("Thousand", funds);
    tv::test::ServiceSimProcess sim({"--latency-ms", std::to_string(latencyMs)});
    for (const auto& [name, value] : sim.environment()) qputenv(name.c_str(), value.c_str());
    tv::gui::MessageHooks() = {};
    tv::gui::MessageHooks().active = true;

    MainWindow window;
    // A fresh home opens the settings dialog at start; nobody is there to close it.
    window.settingsDialogHook = [](MainWindow&, int) {};
    window.StartUp((home.dir.path() / "bin").string());
    window.settings().Account(tv::kTiingoSource).apiKey = "demo";
    window.settings().bShowNotif = false;
    window.settings().bOneFilePerStock = true;  // as the whole-run benchmark: each fund's file as it comes
    // A paid account: the run is not paced to 50 an hour nor held to 1,000 a day.
    window.settings().Account(tv::kTiingoSource).Limit(tv::kTiingoHourLimit.name) = 0;
    window.settings().Account(tv::kTiingoSource).Limit(tv::kTiingoDayLimit.name) = 0;
    window.UpdateSourceChoice();
    auto* lists = window.findChild<QComboBox*>(QStringLiteral("cboDownloadList"));
    lists->setCurrentIndex(lists->findText(QStringLiteral("Thousand List.csv")));
    window.findChild<QRadioButton*>(QStringLiteral("optTiingo"))->click();
    window.findChild<QAbstractButton*>(QStringLiteral("optHist"))->setChecked(true);
    if (oneYear) {
        auto* yearStart = window.findChild<QComboBox*>(QStringLiteral("cboJaarStart"));
        auto* yearEnd = window.findChild<QComboBox*>(QStringLiteral("cboJaarEind"));
        const QString previous = QString::number(yearEnd->currentText().toInt() - 1);
        yearStart->setCurrentIndex(yearStart->findText(previous));
    }
    std::printf("                range from %s-%s-%s to %s-%s-%s\n", qPrintable(DateBox(window, "cboJaarStart")),
                qPrintable(DateBox(window, "cboMaandStart")), qPrintable(DateBox(window, "cboDagStart")),
                qPrintable(DateBox(window, "cboJaarEind")), qPrintable(DateBox(window, "cboMaandEind")),
                qPrintable(DateBox(window, "cboDagEind")));

    Stalls stalls;
    QObject::connect(&window.ui(), &tv::gui::GuiUserInterface::progressChanged, [&] { ++stalls.progressSignals; });
    QObject::connect(&window.ui(), &tv::gui::GuiUserInterface::activityChanged, [&] { ++stalls.activitySignals; });

    QEventLoop loop;
    QElapsedTimer sinceTick, run;
    double cpuAtTick = 0;
    bool runEnded = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (runEnded) {
            stalls.afterRunGapsMs.push_back(static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
            return;
        }
        stalls.gapsMs.push_back(static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        stalls.tickAtSeconds.push_back(static_cast<double>(run.nsecsElapsed()) / 1e9);
        const double cpu = ThreadCpuMs();
        stalls.gapCpuMs.push_back(cpu - cpuAtTick);
        cpuAtTick = cpu;
        sinceTick.restart();
    });
    QObject::connect(&window, &MainWindow::runFinished, [&](bool converted) {
        stalls.converted = converted;
        runEnded = true;
        // The gap up to the end of the run counts too.
        stalls.gapsMs.push_back(static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        stalls.tickAtSeconds.push_back(static_cast<double>(run.nsecsElapsed()) / 1e9);
        stalls.gapCpuMs.push_back(ThreadCpuMs() - cpuAtTick);
        stalls.runSeconds = static_cast<double>(run.nsecsElapsed()) / 1e9;
        stalls.guiCpuMs += ThreadCpuMs();
        cpuAtTick = ThreadCpuMs();
        sinceTick.restart();
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    });

    // Let the shown window settle, then press GO with the clock running.
    QTimer::singleShot(200, [&] {
        run.start();
        sinceTick.start();
        cpuAtTick = ThreadCpuMs();
        ticker.start();
        const double cpuBefore = ThreadCpuMs();
        stalls.guiCpuMs = -cpuBefore;
        QElapsedTimer press;
        press.start();
        window.findChild<QToolButton*>(QStringLiteral("cmdGO"))->click();
        stalls.goWallMs = static_cast<double>(press.nsecsElapsed()) / 1e6;
        stalls.goCpuMs = ThreadCpuMs() - cpuBefore;
    });
    loop.exec();
    ticker.stop();
    stalls.afterRunGapsMs.push_back(static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    stalls.files = FilesUnder(window.settings().storageFolder);
    stalls.notices = tv::gui::MessageHooks().shown.size();
    for (const QString& text : tv::gui::MessageHooks().shown)
        std::printf("                notice: %s\n", qPrintable(text.left(100).simplified()));
    tv::gui::MessageHooks() = {};
    window.close();
    return stalls;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu");
    qputenv("LANG", "C.UTF-8");
    const int funds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    std::vector<int> latencies;
    bool oneYear = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--year")
            oneYear = true;
        else
            latencies.push_back(std::atoi(argv[i]));
    }
    if (latencies.empty()) latencies = {0, 20};

    int fakeArgc = 1;
    QApplication app(fakeArgc, argv);
    QApplication::setPalette(tv::gui::ProgramPalette(QApplication::palette()));

    bool ok = true;
    std::printf("%d funds, a %d ms timer in the GUI thread, platform %s\n", funds, kTickMs,
                qgetenv("QT_QPA_PLATFORM").constData());
    for (const int latency : latencies) {
        const Stalls s = MeasureOneRun(funds, latency, oneYear);
        std::vector<double> sorted = s.gapsMs;
        std::sort(sorted.begin(), sorted.end());
        const double worst = sorted.empty() ? 0 : sorted.back();
        const auto over = std::count_if(sorted.begin(), sorted.end(), [](double gap) { return gap >= 50; });
        std::printf(
            "latency %3d ms: run %6.2f s, %zu ticks; gap median %5.1f ms, p99 %6.1f ms, worst %6.1f ms, "
            "%ld gaps >= 50 ms (goal worst < 50 ms: %s)\n",
            latency, s.runSeconds, sorted.size(), Percentile(sorted, 0.5), Percentile(sorted, 0.99), worst,
            static_cast<long>(over), worst < 50 ? "met" : "NOT met");
        std::printf("                %ld progress and %ld activity signals, %zu files, %zu notices, converted: %s\n",
                    s.progressSignals, s.activitySignals, s.files, s.notices, s.converted ? "yes" : "NO");
        std::printf("                GO press %.1f ms (%.1f ms CPU); GUI thread CPU %.0f ms in the run (%.1f%%)\n",
                    s.goWallMs, s.goCpuMs, s.guiCpuMs, s.guiCpuMs / (s.runSeconds * 10));
        std::printf("                longest gaps (ms at s from GO, GUI CPU ms in it):");
        std::vector<std::size_t> order(s.gapsMs.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return s.gapsMs[a] > s.gapsMs[b]; });
        for (std::size_t i = 0; i < std::min<std::size_t>(5, order.size()); ++i)
            std::printf(" %.1f@%.2f(%.1f)", s.gapsMs[order[i]], s.tickAtSeconds[order[i]], s.gapCpuMs[order[i]]);
        std::printf("\n");
        const double afterWorst =
            s.afterRunGapsMs.empty() ? 0 : *std::max_element(s.afterRunGapsMs.begin(), s.afterRunGapsMs.end());
        std::printf("                while the report opens (2 s after the run): worst gap %.1f ms\n", afterWorst);
        ok = ok && s.converted;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the window's process: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return ok ? 0 : 1;
}
