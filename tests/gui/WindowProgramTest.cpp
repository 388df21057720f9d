// The choice between the window and the terminal at start-up, and the real
// program with its window on an X server of its own (Xvfb): it presses GO
// itself, downloads from servicesim, closes, and keeps its choices.
#include <QtTest>

#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gui/WindowProgram.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"
#include "support/ServiceSimProcess.h"

namespace fs = std::filesystem;

namespace {

// An X server for one test, on the display number it chooses itself.
class XvfbServer {
public:
    bool Start(const QString& program) {
        process_.setProgram(program);
        process_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1024x768x24")});
        process_.start();
        if (!process_.waitForStarted(10000)) return false;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(20000)) return false;
        display_ = u':' + QString::fromLatin1(process_.readLine()).trimmed();
        return display_.size() > 1;
    }
    ~XvfbServer() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    QString display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

// A home for one run of the window program: settings with a Tiingo key,
// a list, folders for quotes and temporary files, and the environment that
// points the program at servicesim and the X server.
struct ProgramHome {
    tv::test::ScratchDir home;
    fs::path config = home.path() / ".config/Tallyvane";
    fs::path lists = home.path() / ".local/share/Tallyvane";
    fs::path storage = home.path() / "Quotes";

    ProgramHome(const std::string& listText, const std::vector<std::string>& extraSettings) {
        for (const fs::path& folder : {config, lists, storage, home.path() / "tmp"}) fs::create_directories(folder);
        tv::test::WriteAll(lists / "Three List.csv", listText);
        std::string settings;
        std::vector<std::string> lines{
            "OpslagPad=" + storage.string() + "/",
            "TempPad=" + (home.path() / "tmp").string() + "/",
            "Output-formaat=Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,",
            "Datum-formaat=YYYY-MM-DD",
            "Scheiding=,",
            "Taal=English",
            "TA-program=MetaStock ASCII 8 columns",
            "Landcode=0",
            "Last used list=0",
            "OneFilePerStock=True",
            "LastDownload=1",
            "Today=True",
            "CompleteList=True",
            "Fund=0",
            "DlSource=Tiingo",
            "Tiingo API key=demo"};
        lines.insert(lines.end(), extraSettings.begin(), extraSettings.end());
        for (const std::string& line : lines) settings += line + "\r\n";
        tv::test::WriteAll(config / "settings.ini", settings);
    }

    std::map<std::string, std::string> Environment(const tv::test::ServiceSimProcess& sim, const QString& display,
                                                   const std::string& autorun) const {
        std::map<std::string, std::string> environment = sim.environment();
        environment["HOME"] = home.path().string();
        environment["XDG_CONFIG_HOME"] = (home.path() / ".config").string();
        environment["XDG_DATA_HOME"] = (home.path() / ".local/share").string();
        environment["TMPDIR"] = (home.path() / "tmp").string();
        environment["DISPLAY"] = display.toStdString();
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["TALLYVANE_GUI_AUTORUN"] = autorun;
        return environment;
    }

    std::size_t Files() const {
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(storage)) files += entry.is_regular_file() ? 1 : 0;
        return files;
    }
};

}  // namespace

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

    void realWindowRunsOnAnXServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) QSKIP("Xvfb is not installed (scripts/install-deps.sh installs it)");
        XvfbServer server;
        QVERIFY(server.Start(xvfb));

        ProgramHome program("AAA,Alpha\r\nBBB,Beta\r\nCCC,Gamma\r\n", {"Show notifications=0", "No quotes found=0"});
        tv::test::ServiceSimProcess sim;
        const auto environment = program.Environment(sim, server.display(), "go-exit");
        const tv::test::ProgramResult result = tv::test::RunProgramWith(TALLYVANE_PROGRAM, {}, environment, 120);
        QVERIFY2(result.exitCode == 0, (result.out + result.err).c_str());

        QCOMPARE(program.Files(), std::size_t{3});
        // The exit save: the source, the window's place and the counters are kept.
        const std::string saved = tv::test::ReadAll(program.config / "settings.ini");
        QVERIFY(saved.find("DlSource=Tiingo\r\n") != std::string::npos);
        QVERIFY(saved.find("Today=1\r\n") != std::string::npos);
        QVERIFY(saved.find("WindowX-pos=") != std::string::npos);
        QVERIFY(saved.find("Tiingo Time Counter=") != std::string::npos);
    }

    // A scheduled run with "Close Tallyvane after downloading" and every
    // message switched on, one fund without quotes: nobody answers anything,
    // and the program still ends by itself once its notices have counted down.
    void scheduledRunThatClosesEndsByItself() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) QSKIP("Xvfb is not installed (scripts/install-deps.sh installs it)");
        XvfbServer server;
        QVERIFY(server.Start(xvfb));
        ProgramHome program("AAA,Alpha\r\nNODATA,Empty\r\nCCC,Gamma\r\n",
                            {"Show notifications=1", "No quotes found=1"});
        tv::test::ServiceSimProcess sim;
        // A program that waits for a person would be killed here and fail.
        const tv::test::ProgramResult result = tv::test::RunProgramWith(
            TALLYVANE_PROGRAM, {}, program.Environment(sim, server.display(), "schedule-close"), 90);
        QVERIFY2(result.exitCode == 0, (result.out + result.err).c_str());
        QCOMPARE(program.Files(), std::size_t{2});
    }
};

QTEST_GUILESS_MAIN(WindowProgramTest)
#include "WindowProgramTest.moc"
