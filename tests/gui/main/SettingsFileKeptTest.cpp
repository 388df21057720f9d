// The window never writes the settings over a settings file it did not read:
// a long file keeps its keys through the settings dialog's OK, and a file
// that cannot be read is kept aside, with the user told where.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/main/MainWindow.h"
#include "support/ScratchDir.h"
#include "support/ScratchHome.h"

namespace fs = std::filesystem;
using tv::gui::MainWindow;
using tv::gui::MessageHooks;

namespace {

class QuietPlatform final : public tv::PlatformServices {
public:
    bool OpenUrl(const std::string&) override { return true; }
    bool OpenFolder(const std::string&) override { return true; }
};

// Presses OK, as a person does, on every settings dialog that shows while it
// lives, and counts them.
class OkOnEverySettingsDialog {
public:
    OkOnEverySettingsDialog() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() != QLatin1String("frmSettings") || !window->isVisible()) continue;
                auto* ok = window->findChild<QAbstractButton*>(QStringLiteral("cmdOK"));
                if (ok == nullptr) continue;
                ++pressed;
                QTest::mouseClick(ok, Qt::LeftButton);
                // An OK the dialog refuses leaves it open: end it so the test goes on.
                if (window->isVisible()) static_cast<QDialog*>(window)->reject();
            }
        });
        poll_.start(10);
    }
    int pressed = 0;

private:
    QTimer poll_;
};

// Each home sets TMPDIR to a folder of its own, gone with the home.
void RestoreTemporaryFolder() {
    static const QByteArray original = qgetenv("TMPDIR");
    if (original.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", original);
}

std::string TodayIso() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool HasKey(const std::string& text, const std::string& keyAndEquals) {
    return ("\r\n" + text).find("\r\n" + keyAndEquals) != std::string::npos;
}

bool HasLine(const std::string& text, const std::string& line) {
    return ("\r\n" + text).find("\r\n" + line + "\r\n") != std::string::npos;
}

}  // namespace

class SettingsFileKeptTest : public QObject {
    Q_OBJECT

    std::unique_ptr<tv::test::ScratchHome> home_;
    QuietPlatform platform_;
    std::unique_ptr<MainWindow> window_;
    std::string settingsPath_;

    // A home whose settings file is the default one with `extra` after it.
    void MakeHome(const std::string& extra) {
        home_ = std::make_unique<tv::test::ScratchHome>();
        home_->WriteList("Five", 5);
        {
            MainWindow first;  // a fresh home gets the default file
            first.SetPlatformServices(&platform_);
            first.settingsDialogHook = [](MainWindow&, int) {};
            first.StartUp((home_->dir.path() / "bin").string());
            settingsPath_ = first.folders().sSettingsPath;
        }
        // The keys `extra` sets stand only there.
        std::string text;
        const std::string defaults = tv::test::ReadAll(settingsPath_);
        for (std::size_t at = 0; at < defaults.size();) {
            const std::size_t end = defaults.find("\r\n", at);
            const std::string line = defaults.substr(at, end - at);
            at = end == std::string::npos ? defaults.size() : end + 2;
            const std::string key = line.substr(0, line.find('=') + 1);
            if (key.empty() || !HasKey(extra, key)) text += line + "\r\n";
        }
        tv::test::WriteAll(settingsPath_, text + extra);
    }

    MainWindow& Start() {
        window_ = std::make_unique<MainWindow>();
        window_->SetPlatformServices(&platform_);
        window_->StartUp((home_->dir.path() / "bin").string());
        return *window_;
    }

    void ClickSettingsButton(MainWindow& w) {
        auto* button = w.findChild<QToolButton*>(QStringLiteral("cmdSettings"));
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private slots:
    void init() {
        RestoreTemporaryFolder();
        MessageHooks() = {};
        MessageHooks().active = true;
        tv::gui::SetInterfaceLanguage("English");
    }
    void cleanup() {
        window_.reset();
        home_.reset();
        RestoreTemporaryFolder();
    }

    // Many lines of other tools' keys before the API keys: the start reads
    // them all, and OK on the settings dialog writes them back.
    void longFileKeepsItsKeysThroughOk() {
        std::string extra;
        for (int i = 0; i < 600; ++i) extra += "Other tool " + std::to_string(i) + "=1\r\n";
        extra += "Tiingo API key=k3y\r\nEODHD API key=e0d\r\n";
        MakeHome(extra);
        OkOnEverySettingsDialog ok;
        MainWindow& w = Start();
        QVERIFY(w.findChild<QRadioButton*>(QStringLiteral("optTiingo"))->isEnabled());
        ClickSettingsButton(w);
        QCOMPARE(ok.pressed, 1);  // only the one opened here: the start found nothing to correct
        const std::string saved = tv::test::ReadAll(settingsPath_);
        QVERIFY(HasLine(saved, "Tiingo API key=k3y"));
        QVERIFY(HasLine(saved, "EODHD API key=e0d"));
        QVERIFY(HasLine(saved, "Other tool 599=1"));
        QVERIFY(!fs::exists(settingsPath_ + ".broken-" + TodayIso()));
    }

    // While the window is open the file is replaced by one too large to read:
    // OK keeps it aside as settings.ini.broken-<date> and says so.
    void fileThatCannotBeReadIsKeptAsideOnOk() {
        MakeHome("Tiingo API key=k3y\r\n");
        OkOnEverySettingsDialog ok;
        MainWindow& w = Start();
        const std::string unreadable = "Tiingo API key=precious\r\n" + std::string(3 << 20, 'x');
        tv::test::WriteAll(settingsPath_, unreadable);
        MessageHooks().shown.clear();
        ClickSettingsButton(w);
        QCOMPARE(ok.pressed, 1);
        const std::string keptAs = settingsPath_ + ".broken-" + TodayIso();
        QVERIFY(fs::exists(keptAs));
        QVERIFY(tv::test::ReadAll(keptAs) == unreadable);
        QVERIFY(HasLine(tv::test::ReadAll(settingsPath_), "Tiingo API key=k3y"));
        bool told = false;
        for (const QString& text : MessageHooks().shown) told = told || text.contains(QString::fromStdString(keptAs));
        QVERIFY2(told, MessageHooks().shown.empty() ? "nothing shown" : qPrintable(MessageHooks().shown.back()));
    }
};

QTEST_MAIN(SettingsFileKeptTest)
#include "SettingsFileKeptTest.moc"
