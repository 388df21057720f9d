// The desktop keyring at the main window's start: the window shows and
// answers while the keyring is silent, takes the keyring's keys when they
// come (a key from the environment stays first), and GO before the answer
// says so instead of running without the keys.
#include <QtTest>

#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>

#include "base/Keyring.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/ServiceProfiles.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/main/MainWindow.h"
#include "gui/settings/SettingsHooks.h"
#include "support/ScratchHome.h"

using tv::gui::MainWindow;
using tv::gui::MessageHooks;

namespace {

// The scratch homes point TMPDIR into themselves; the next one is made in the real one.
void RestoreTemporaryFolder() {
    static const QByteArray original = qgetenv("TMPDIR");
    if (original.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", original);
}

// A keyring that answers only when the test lets it go (or after a long
// while, so a window that waits for it fails the test instead of hanging).
class SilentKeyring final : public tv::Keyring {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void Wait() {
            std::unique_lock lock(mutex);
            opened.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
        }
        void Open() {
            const std::lock_guard lock(mutex);
            open = true;
            opened.notify_all();
        }
    };

    SilentKeyring(std::shared_ptr<Gate> gate, std::map<std::string, std::string> secrets)
        : gate_(std::move(gate)), secrets_(std::move(secrets)) {}
    tv::KeyringTrouble Unavailable() override {
        gate_->Wait();
        return {};
    }
    tv::KeyringAnswer Lookup(const std::string& name) override {
        gate_->Wait();
        const auto found = secrets_.find(name);
        if (found == secrets_.end()) return {};
        return {tv::KeyringAnswer::Outcome::Found, found->second, {}};
    }
    bool Store(const std::string&, const std::string&, tv::KeyringTrouble&) override { return true; }
    bool Remove(const std::string&, tv::KeyringTrouble&) override { return true; }

private:
    std::shared_ptr<Gate> gate_;
    std::map<std::string, std::string> secrets_;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class KeyringAtStartTest : public QObject {
    Q_OBJECT

    std::unique_ptr<tv::test::ScratchHome> home_;
    std::unique_ptr<MainWindow> window_;
    std::shared_ptr<SilentKeyring::Gate> gate_;

    // A home whose settings keep the keys in the keyring, with Tiingo as the
    // remembered source and no key in the settings file.
    void PrepareHome() {
        home_ = std::make_unique<tv::test::ScratchHome>();
        home_->WriteList("Five", 5);
        std::string path;
        {
            MainWindow first;
            first.settingsDialogHook = [](MainWindow&, int) {};
            first.StartUp((home_->dir.path() / "bin").string());
            path = first.folders().sSettingsPath;
        }
        std::string text = ReadText(path);
        text = std::regex_replace(text, std::regex("Keys in keyring=[^\r\n]*\r?\n"), "");
        text += "Keys in keyring=True\r\n";
        text = std::regex_replace(text, std::regex("DlSource=[^\r\n]*"), "DlSource=Tiingo");
        std::ofstream(path, std::ios::binary) << text;
    }

    MainWindow& StartWithSilentKeyring() {
        gate_ = std::make_shared<SilentKeyring::Gate>();
        tv::gui::SettingsHooks().keyring = [gate = gate_] {
            return std::unique_ptr<tv::Keyring>(
                new SilentKeyring(gate, {{"tiingo-api-key", "ring-tiingo"}, {"eodhd-api-key", "ring-eodhd"}}));
        };
        window_ = std::make_unique<MainWindow>();
        window_->settingsDialogHook = [](MainWindow&, int) {};
        window_->StartUp((home_->dir.path() / "bin").string());
        return *window_;
    }

    static const tv::ServiceProfile& Tiingo() { return *tv::ProfileOf(tv::kTiingoSource); }

private slots:
    void init() {
        RestoreTemporaryFolder();
        MessageHooks() = {};
        MessageHooks().active = true;
        tv::gui::SetInterfaceLanguage("English");
        PrepareHome();
    }
    void cleanup() {
        if (gate_) gate_->Open();
        window_.reset();
        home_.reset();
        RestoreTemporaryFolder();
        tv::gui::SettingsHooks().keyring = [] { return tv::DesktopKeyring(); };
        qunsetenv("TALLYVANE_TIINGO_API_KEY");
    }

    // The window is shown and answers while the keyring is silent; the
    // keys arrive, with the remembered source, once it answers.
    void windowAnswersWhileTheKeyringIsSilent() {
        MainWindow& w = StartWithSilentKeyring();
        QVERIFY(w.isVisible());
        auto* tiingo = w.findChild<QRadioButton*>("optTiingo");
        QVERIFY(!tiingo->isEnabled());
        QVERIFY(w.settings().Account(tv::kTiingoSource).apiKey.empty());

        // Events are handled while the keyring stays silent: a timer fires
        // and a person's click on the historical quotes box takes effect.
        bool fired = false;
        QTimer::singleShot(50, &w, [&fired] { fired = true; });
        QTRY_VERIFY(fired);
        const bool historical = w.findChild<QAbstractButton*>("optHist")->isChecked();
        w.findChild<QAbstractButton*>("optHist")->click();
        QCOMPARE(w.findChild<QAbstractButton*>("optHist")->isChecked(), !historical);
        QVERIFY(w.settings().Account(tv::kTiingoSource).apiKey.empty());

        // GO before the answer says so and does not run without the keys.
        QTest::mouseClick(w.findChild<QToolButton*>("cmdGO"), Qt::LeftButton);
        QVERIFY(!w.IsRunning());
        QVERIFY(!MessageHooks().shown.empty());
        QCOMPARE(MessageHooks().shown.back(), tv::gui::OwnTextQ("MainWindow.KeyringNotAnswered"));

        gate_->Open();
        QTRY_COMPARE(QString::fromStdString(w.settings().Account(tv::kTiingoSource).apiKey),
                     QStringLiteral("ring-tiingo"));
        QCOMPARE(QString::fromStdString(w.settings().Account(tv::kEodhdSource).apiKey), QStringLiteral("ring-eodhd"));
        QVERIFY(tiingo->isEnabled());
        QVERIFY(tiingo->isChecked());
        QVERIFY(w.AnyApiKey());
    }

    // A key from the environment comes before the keyring's late answer.
    void environmentKeyStaysFirst() {
        qputenv("TALLYVANE_TIINGO_API_KEY", "env-tiingo");
        MainWindow& w = StartWithSilentKeyring();
        QCOMPARE(QString::fromStdString(tv::ApiKeyOf(Tiingo(), w.settings())), QStringLiteral("env-tiingo"));
        // With its key known, the source can be chosen before the keyring answers.
        QVERIFY(w.findChild<QRadioButton*>("optTiingo")->isEnabled());
        gate_->Open();
        QTRY_COMPARE(QString::fromStdString(w.settings().Account(tv::kEodhdSource).apiKey),
                     QStringLiteral("ring-eodhd"));
        QCOMPARE(QString::fromStdString(tv::ApiKeyOf(Tiingo(), w.settings())), QStringLiteral("env-tiingo"));
    }
};

QTEST_MAIN(KeyringAtStartTest)
#include "KeyringAtStartTest.moc"
