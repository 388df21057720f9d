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

        tv::test::ScratchDir home;
        const fs::path config = home.path() / ".config/Tallyvane";
        const fs::path lists = home.path() / ".local/share/Tallyvane";
        const fs::path storage = home.path() / "Quotes";
        for (const fs::path& folder : {config, lists, storage, home.path() / "tmp"}) fs::create_directories(folder);
        tv::test::WriteAll(lists / "Three List.csv", "AAA,Alpha\r\nBBB,Beta\r\nCCC,Gamma\r\n");
        std::string settings;
        for (const std::string line :
             {"OpslagPad=" + storage.string() + "/", "TempPad=" + (home.path() / "tmp").string() + "/",
              std::string("Output-formaat=Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,"),
              std::string("Datum-formaat=YYYY-MM-DD"), std::string("Scheiding=,"), std::string("Taal=English"),
              std::string("TA-program=MetaStock ASCII 8 columns"), std::string("Landcode=0"),
              std::string("Last used list=0"), std::string("OneFilePerStock=True"), std::string("LastDownload=1"),
              std::string("Today=True"), std::string("CompleteList=True"), std::string("Fund=0"),
              std::string("Show notifications=0"), std::string("No quotes found=0"), std::string("DlSource=Tiingo"),
              std::string("Tiingo API key=demo")})
            settings += line + "\r\n";
        tv::test::WriteAll(config / "settings.ini", settings);

        tv::test::ServiceSimProcess sim;
        std::map<std::string, std::string> environment = sim.environment();
        environment["HOME"] = home.path().string();
        environment["XDG_CONFIG_HOME"] = (home.path() / ".config").string();
        environment["XDG_DATA_HOME"] = (home.path() / ".local/share").string();
        environment["TMPDIR"] = (home.path() / "tmp").string();
        environment["DISPLAY"] = server.display().toStdString();
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["TALLYVANE_GUI_AUTORUN"] = "go-exit";
        const tv::test::ProgramResult result = tv::test::RunProgramWith(TALLYVANE_PROGRAM, {}, environment, 120);
        QVERIFY2(result.exitCode == 0, (result.out + result.err).c_str());

        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(storage)) files += entry.is_regular_file() ? 1 : 0;
        QCOMPARE(files, std::size_t{3});
        // The exit save: the source, the window's place and the counters are kept.
        const std::string saved = tv::test::ReadAll(config / "settings.ini");
        QVERIFY(saved.find("DlSource=Tiingo\r\n") != std::string::npos);
        QVERIFY(saved.find("Today=1\r\n") != std::string::npos);
        QVERIFY(saved.find("WindowX-pos=") != std::string::npos);
        QVERIFY(saved.find("Tiingo Time Counter=") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(WindowProgramTest)
#include "WindowProgramTest.moc"
