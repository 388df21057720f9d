// The main window with the other windows: the settings dialog's OK and
// Cancel, the list editor's changes, the schedule window's Stop, the start-up
// check of the output format, the run report after a run and what happens
// after a run (close, shut down).
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "gui/common/MessageWindows.h"
#include "download/services/tiingo/Tiingo.h"
#include "gui/common/UiTexts.h"
#include "gui/lists/ListEditor.h"
#include "gui/main/MainWindow.h"
#include "gui/report/RunReportWindow.h"
#include "support/ScratchDir.h"
#include "support/ScratchHome.h"
#include "support/ServiceSimProcess.h"

namespace fs = std::filesystem;
using tv::gui::MainWindow;
using tv::gui::MessageHooks;

namespace {

// Reports success for every link and folder without opening anything, so a test run starts no
// browser or file manager.
class RecordingPlatform final : public tv::PlatformServices {
public:
    bool OpenUrl(const std::string&) override { return true; }
    bool OpenFolder(const std::string&) override { return true; }
};

// Settings, lists, documents and the temporary folder inside a scratch folder.
using tv::test::ScratchHome;

// A missing file reads as "<missing>", which differs from any real settings text and shows plainly
// in a failed comparison.
std::string FileText(const std::string& path) {
    return fs::exists(path) ? tv::test::ReadAll(path) : std::string("<missing>");
}

// Calls `act` with the window named `name` once it is shown (a modal
// window's exec() is running then).
void WhenShown(const char* name, std::function<void(QWidget*)> act) {
    // The timer lives on the heap because WhenShown returns before the window appears. It deletes
    // itself through deleteLater once it has acted.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, act] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != QLatin1String(name) || !window->isVisible()) continue;
            // Stopping comes before act, because act may click a button that runs a nested loop;
            // without the stop, the next timeout could act on the same window again.
            poll->stop();
            poll->deleteLater();
            act(window);
            return;
        }
    });
    poll->start(10);
}

template <typename T>
T* Find(QWidget* in, const char* name) {
    T* found = in->findChild<T*>(QLatin1String(name));
    // Instead of failing the test, a missing control only logs its name and returns null, so a
    // renamed control shows up in the output.
    if (found == nullptr) qWarning("control %s not found", name);
    return found;
}

// Replaces the line starting with `key=` by `line`.
std::string WithLine(std::string text, const std::string& key, const std::string& line) {
    // The "\r\n" prefix makes the key match only at the start of a line, never in the middle of
    // another key's text. A key on the file's very first line is therefore not found.
    const auto at = text.find("\r\n" + key + "=");
    // Appending "<no key>" makes the expected text differ from any file, so the comparison fails
    // and names the missing key.
    if (at == std::string::npos) return text + "<no " + key + ">";
    const auto end = text.find("\r\n", at + 2);
    // Take the text "a=1\r\nTaal=English\r\nb=2" with key Taal: at is 3 and end is 17. The call
    // replaces 17-3-2 = 12 characters from 5, which is exactly "Taal=English". If the line has no
    // "\r\n" after it, the count exceeds the string and replace stops at its end.
    return text.replace(at + 2, end - at - 2, line);
}

void RestoreTemporaryFolder() {
    // The static is set only on the first call, which init makes before any home has changed
    // TMPDIR. Every later call puts back that first value, or removes TMPDIR if it was unset then.
    static const QByteArray original = qgetenv("TMPDIR");
    if (original.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", original);
}

}  // namespace

// Drives a real MainWindow in a scratch home. Modal windows are answered by timers from WhenShown,
// and messages, file dialogs, the schedule window and shutting down are answered through hooks.
class WiringTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchHome> home_;
    std::unique_ptr<RecordingPlatform> platform_;
    std::unique_ptr<MainWindow> window_;

    // With newHome false, the home from the previous Start is reused, and no list is rewritten.
    // funds is the number of funds written to the list "Five".
    MainWindow& Start(int funds = 5, bool newHome = true) {
        if (newHome) {
            home_ = std::make_unique<ScratchHome>();
            home_->WriteList("Five", funds);
        }
        platform_ = std::make_unique<RecordingPlatform>();
        window_ = std::make_unique<MainWindow>();
        window_->SetPlatformServices(platform_.get());
        // A fresh home has no settings yet: start-up writes the defaults and
        // would open the settings dialog on them.
        window_->settingsDialogHook = [](MainWindow&, int) {};
        window_->StartUp((home_->dir.path() / "bin").string());
        window_->settingsDialogHook = nullptr;
        // Messages are switched off and downloads made one at a time for every test that does not
        // set its own values; afterARun turns messages back on.
        window_->settings().bShowNotif = false;
        window_->settings().iParallelDownloads = 1;
        return *window_;
    }

    // Opens the settings dialog from the window, lets `edit` change it, then
    // presses the button `press` ("cmdOK" or "cmdCancel").
    void EditSettings(MainWindow& w, std::function<void(QWidget*)> edit, const char* press) {
        // The handler has to be registered before OpenSettingsDialog, because that call runs the
        // dialog modally and returns only after the dialog has closed.
        WhenShown("frmSettings", [edit, press](QWidget* dialog) {
            edit(dialog);
            Find<QAbstractButton>(dialog, press)->click();
            // A refused OK leaves the dialog open: end it so the test goes on.
            if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
        });
        w.OpenSettingsDialog(MainWindow::kGeneralPage);
    }

    // Used where the dialog should be closed without any change.
    static void Nothing(QWidget*) {}

private slots:
    // Both hook sets are emptied and switched on, so each test begins with no recorded messages,
    // no queued answers and no file-dialog answers left from the one before.
    void init() {
        RestoreTemporaryFolder();
        MessageHooks() = {};
        MessageHooks().active = true;
        tv::gui::FileDialogHooks() = {};
        tv::gui::FileDialogHooks().active = true;
        tv::gui::SetInterfaceLanguage("English");
    }
    void cleanup() {
        window_.reset();
        home_.reset();
        // Reset again here because some rows switch the interface to Nederlands, and the next test
        // expects English texts.
        tv::gui::SetInterfaceLanguage("English");
        RestoreTemporaryFolder();
    }

    // ------------------------------------------------------------ settings dialog

    void okWritesExactlyTheChangedSettings_data() {
        // change picks which control the dialog edit touches; key and line are the settings key
        // and the whole line that edit is expected to produce in the file.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        QTest::newRow("language") << "language"
                                  << "Taal"
                                  << "Taal=Nederlands";
        QTest::newRow("Tiingo key") << "tiingo"
                                    << "Tiingo API key"
                                    << "Tiingo API key=k3y";
        QTest::newRow("ascending dates") << "ascending"
                                         << "Ascending dates"
                                         << "Ascending dates=1";
    }
    void okWritesExactlyTheChangedSettings() {
        QFETCH(QString, change);
        QFETCH(QString, key);
        QFETCH(QString, line);
        MainWindow& w = Start();
        const std::string path = w.folders().sSettingsPath;
        // First an OK without changes: the dialog's own order of keys.
        EditSettings(w, Nothing, "cmdOK");
        const std::string before = FileText(path);
        QVERIFY(before.find("\r\nTaal=English\r\n") != std::string::npos);

        EditSettings(
            w,
            [change](QWidget* dialog) {
                if (change == "language") {
                    auto* language = Find<QComboBox>(dialog, "cboTaal");
                    const int dutch = language->findText(QStringLiteral("Nederlands"));
                    language->setCurrentIndex(dutch);
                    // setCurrentIndex does not emit activated, which Qt sends only for a user's
                    // choice. It is emitted here so the dialog reacts as if a person had picked
                    // the language.
                    emit language->activated(dutch);
                } else if (change == "tiingo") {
                    QTest::keyClicks(Find<QLineEdit>(dialog, "txtAPIkeyTiingo"), "k3y");
                } else {
                    Find<QCheckBox>(dialog, "chkAscendingDates")->click();
                }
            },
            "cmdOK");
        // The expected file is the text from before, with only the changed key's line swapped for
        // the new one.
        QCOMPARE(FileText(path), WithLine(before, key.toStdString(), line.toStdString()));

        // The main window follows.
        auto* go = Find<QToolButton>(&w, "cmdGO");
        auto* tiingo = Find<QRadioButton>(&w, "optTiingo");
        if (change == "language") {
            QCOMPARE(tv::gui::InterfaceLanguage(), std::string("Nederlands"));
            QCOMPARE(go->toolTip(), tv::gui::LangLine(tv::TextId::StartDownloadingQuotes));
            // Besides matching the Dutch text, the tooltip must no longer be the English one, so
            // the check cannot pass while the language stays the same.
            QVERIFY(go->toolTip() != QStringLiteral("Start downloading of quotes"));
        } else if (change == "tiingo") {
            QVERIFY(tiingo->isEnabled());
            // The key typed in the dialog now counts as an API key, which enables the Tiingo
            // choice.
            QVERIFY(w.AnyApiKey());
            tiingo->click();
            QVERIFY(tiingo->isChecked());
        } else {
            QVERIFY(w.settings().bAscendingDates);
        }
    }

    void cancelWritesNothing() {
        MainWindow& w = Start();
        const std::string path = w.folders().sSettingsPath;
        EditSettings(w, Nothing, "cmdOK");
        const std::string before = FileText(path);
        EditSettings(
            w,
            [](QWidget* dialog) {
                auto* language = Find<QComboBox>(dialog, "cboTaal");
                const int dutch = language->findText(QStringLiteral("Nederlands"));
                language->setCurrentIndex(dutch);
                emit language->activated(dutch);
                QTest::keyClicks(Find<QLineEdit>(dialog, "txtAPIkeyTiingo"), "k3y");
            },
            "cmdCancel");
        // After Cancel the file must be byte for byte the same, and neither the language nor the
        // API key may reach the main window.
        QCOMPARE(FileText(path), before);
        QCOMPARE(tv::gui::InterfaceLanguage(), std::string("English"));
        QVERIFY(!Find<QRadioButton>(&w, "optTiingo")->isEnabled());
        QCOMPARE(Find<QToolButton>(&w, "cmdGO")->toolTip(), QStringLiteral("Start downloading of quotes"));
    }

    void unreadableOutputFormatOpensTheDialogAtStart_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("opens");
        // A format is a list of field and column pairs. Only the first row is expected to leave
        // the dialog closed; every other row leaves out a column, repeats one or holds an unknown
        // field.
        QTest::newRow("the default") << "Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,"
                                     << false;
        QTest::newRow("a column left out") << "Code,0,Date,2,Close,3," << true;
        QTest::newRow("a column twice") << "Code,0,Date,1,Close,1," << true;
        QTest::newRow("no known field") << "Koers,0," << true;
        QTest::newRow("an unknown field holds a column") << "Koers,0,Date,1,Close,2," << true;
    }
    void unreadableOutputFormatOpensTheDialogAtStart() {
        QFETCH(QString, format);
        QFETCH(bool, opens);
        std::string path;
        {
            MainWindow& first = Start();
            path = first.folders().sSettingsPath;
            // The first window is destroyed before the file is rewritten, so only the second
            // window reads the edited format.
            window_.reset();
        }
        const std::string text = WithLine(FileText(path), "Output-formaat", "Output-formaat=" + format.toStdString());
        tv::test::WriteAll(path, text);
        MessageHooks().shown.clear();
        int page = -1;
        window_ = std::make_unique<MainWindow>();
        // The hook records which page would have been opened instead of showing the dialog. A page
        // of -1 means that start-up never asked for the dialog.
        window_->settingsDialogHook = [&page](MainWindow&, int shown) { page = shown; };
        platform_ = std::make_unique<RecordingPlatform>();
        window_->SetPlatformServices(platform_.get());
        window_->StartUp((home_->dir.path() / "bin").string());
        QCOMPARE(page, opens ? MainWindow::kOutputFormatPage : -1);
        const auto& shown = MessageHooks().shown;
        // The output-format error is expected among the shown messages exactly when the dialog was
        // asked for.
        QCOMPARE(std::find(shown.begin(), shown.end(), tv::gui::LangLine(tv::TextId::OutputFormatError)) != shown.end(),
                 opens);
    }

    // ------------------------------------------------------------ list editor

    void mainWindowFollowsTheListEditor() {
        MainWindow& w = Start();
        // Alpha is written after start-up, so it only reaches the selectors through this
        // FillSelectors call.
        home_->WriteList("Alpha", 2);
        w.FillSelectors(false, true, false);
        auto* lists = Find<QComboBox>(&w, "cboDownloadList");
        auto* funds = Find<QComboBox>(&w, "cboFonds");
        lists->setCurrentIndex(lists->findText("Five List.csv"));
        // The five funds that Start wrote for the list "Five".
        QCOMPARE(funds->count(), 5);
        w.OpenListEditor();
        tv::gui::ListEditor* editor = w.listEditor();
        QVERIFY(editor != nullptr);
        // The editor is not modal, so the test can go on using the main window's controls while
        // the editor stays open.
        QVERIFY(!editor->isModal());
        auto* editorLists = Find<QComboBox>(editor, "cboDownloadList");
        QCOMPARE(editorLists->currentText(), QStringLiteral("Five List.csv"));

        // A fund added to the main window's list shows there at once.
        Find<QLineEdit>(editor, "txtCode")->clear();
        Find<QLineEdit>(editor, "txtNaam")->clear();
        QTest::keyClicks(Find<QLineEdit>(editor, "txtCode"), "NEW");
        QTest::keyClicks(Find<QLineEdit>(editor, "txtNaam"), "New Fund");
        Find<QAbstractButton>(editor, "cmdAdd")->click();
        QCOMPARE(funds->count(), 6);
        QVERIFY(funds->findText("NEW,New Fund") >= 0);

        // A new list appears; the selection stays.
        tv::gui::FileDialogHooks().saveAnswers = {QString::fromStdString((home_->listFolder() / "Gamma").string())};
        Find<QAbstractButton>(editor, "cmdStartNewFile")->click();
        QVERIFY(lists->findText("Gamma List.csv") >= 0);
        QCOMPARE(lists->currentText(), QStringLiteral("Five List.csv"));

        // Renaming the selected list: the main window follows the new name.
        editorLists->setCurrentIndex(editorLists->findText("Five List.csv"));
        Find<QCheckBox>(editor, "chkChangeName")->click();
        QTest::keyClicks(Find<QLineEdit>(editor, "txtNewName"), "Six");
        Find<QAbstractButton>(editor, "cmdChangeName")->click();
        QCOMPARE(lists->findText("Five List.csv"), -1);
        QCOMPARE(lists->currentText(), QStringLiteral("Six List.csv"));
        QCOMPARE(funds->count(), 6);

        // Deleting the selected list: a neighbour is selected and read.
        editorLists->setCurrentIndex(editorLists->findText("Six List.csv"));
        // Answer 1 is queued so that the delete question is answered "Yes".
        MessageHooks().answers = {tv::QuestionAnswer{1}};  // "Yes" to deleting it
        Find<QAbstractButton>(editor, "cmdDeleteList")->click();
        QCOMPARE(lists->findText("Six List.csv"), -1);
        QVERIFY(lists->currentIndex() >= 0);
        QVERIFY(lists->currentText() != QStringLiteral("Six List.csv"));

        // Deleting every list: the default list comes back, with its message.
        MessageHooks().shown.clear();
        // Lists are deleted from the top, each time answering "Yes", until the editor lists none.
        while (editorLists->count() > 0) {
            editorLists->setCurrentIndex(0);
            MessageHooks().answers = {tv::QuestionAnswer{1}};
            Find<QAbstractButton>(editor, "cmdDeleteList")->click();
        }
        // What remains in the main window is the single default list, which is expected to exist
        // on disk and hold funds.
        QCOMPARE(lists->count(), 1);
        QVERIFY(!MessageHooks().shown.empty());
        QVERIFY(fs::exists(home_->listFolder() / lists->currentText().toStdString()));
        QVERIFY(funds->count() > 0);
    }

    // ------------------------------------------------------------ schedule

    void scheduleStopDownloadsNothing() {
        MainWindow& w = Start();
        w.settings().Account(tv::kTiingoSource).apiKey = "demo";
        w.UpdateSourceChoice();
        Find<QRadioButton>(&w, "optTiingo")->click();
        auto* schedule = Find<QCheckBox>(&w, "chkSchedule");
        schedule->setChecked(true);
        // Registered before cmdGo_Click, because that call shows the schedule window and waits for
        // it to close.
        WhenShown("frmSchedule", [](QWidget* window) { Find<QAbstractButton>(window, "cmdStop")->click(); });
        w.cmdGo_Click();
        QVERIFY(!w.IsRunning());
        QVERIFY(!schedule->isChecked());
        // The second comparison pins the English text, so that a change to the wording of "Nothing
        // downloaded." also shows up here.
        QCOMPARE(MessageHooks().shown.back(), tv::gui::LangLine(tv::TextId::NothingDownloaded));
        QCOMPARE(tv::gui::LangLine(tv::TextId::NothingDownloaded), QStringLiteral("Nothing downloaded."));
    }

    // ------------------------------------------------------------ after a run

    void afterARun_data() {
        // exit and shutDown are what the schedule window answers, and stop presses Stop during the
        // run. closed and shutDownAsked are the expected outcomes.
        QTest::addColumn<bool>("exit");
        QTest::addColumn<bool>("shutDown");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("shutDownAsked");
        QTest::newRow("nothing asked: the report stays") << false << false << false << false << false;
        QTest::newRow("close after the run") << true << false << false << true << false;
        QTest::newRow("shut down after the run") << false << true << false << true << true;
        QTest::newRow("stopped by the person: neither") << true << true << true << false << false;
    }
    void afterARun() {
        QFETCH(bool, exit);
        QFETCH(bool, shutDown);
        QFETCH(bool, stop);
        QFETCH(bool, closed);
        QFETCH(bool, shutDownAsked);
        // The 300 ms latency slows the simulator down, so the Stop click below lands while the run
        // is still going.
        tv::test::ServiceSimProcess sim(stop ? std::vector<std::string>{"--latency-ms", "300"}
                                             : std::vector<std::string>{});
        // The simulator's variables are put into this process's environment before Start, so the
        // window created next can see them.
        for (const auto& [name, value] : sim.environment()) qputenv(name.c_str(), value.c_str());
        MainWindow& w = Start();
        w.settings().Account(tv::kTiingoSource).apiKey = "demo";
        w.settings().bOneFilePerStock = true;
        w.UpdateSourceChoice();
        Find<QRadioButton>(&w, "optTiingo")->click();
        Find<QCheckBox>(&w, "chkSchedule")->setChecked(true);
        // In place of the schedule window, the hook answers "run now" together with the row's exit
        // and shut-down choices.
        w.scheduleWindowHook = [&](MainWindow&, const tv::gui::ScheduleSetup&) {
            return tv::gui::ScheduleResult{tv::gui::ScheduleOutcome::RunNow, exit, shutDown};
        };
        bool asked = false;
        // Records the request instead of shutting the machine down.
        w.shutDownHook = [&asked](MainWindow&) { asked = true; };
        w.settings().bShowNotif = true;                // "Show messages", as the program starts out
        MessageHooks().answers.push_back({2, false});  // Stop: "No" to saving what came
        MessageHooks().shown.clear();                  // what start-up said
        w.cmdGo_Click();
        QVERIFY(w.IsRunning());
        if (stop) Find<QToolButton>(&w, "cmdStop")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsRunning(), 60000);
        // QTRY waits here because the window closes only after the run has ended.
        QTRY_COMPARE(!w.isVisible(), closed);
        QCOMPARE(asked, shutDownAsked);
        // The end message: one, and waited for only when the person stays.
        const QString saved = QStringLiteral("Information downloaded and saved.");
        const auto& waited = MessageHooks().shown;
        const auto& byThemselves = MessageHooks().closingNotices;
        // For a stopped run, only the window state and the shut-down request are checked; the end
        // messages are not counted.
        if (stop) return;
        // When the window closes or shuts down afterwards, the end message must be one closing
        // notice that nobody waits for; otherwise it is one message that waits for the person.
        if (exit || shutDown) {
            QCOMPARE(byThemselves.size(), std::size_t{1});
            QVERIFY(byThemselves.front().startsWith(saved));
            QVERIFY(waited.empty());
        } else {
            QCOMPARE(waited.size(), std::size_t{1});
            QVERIFY(waited.front().startsWith(saved));
            QVERIFY(byThemselves.empty());
        }
    }

    void reportWindowAfterARun() {
        tv::test::ServiceSimProcess sim;
        for (const auto& [name, value] : sim.environment()) qputenv(name.c_str(), value.c_str());
        MainWindow& w = Start();
        w.settings().Account(tv::kTiingoSource).apiKey = "demo";
        w.settings().bOneFilePerStock = true;
        w.UpdateSourceChoice();
        Find<QRadioButton>(&w, "optTiingo")->click();
        w.cmdGo_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsRunning(), 60000);
        tv::gui::RunReportWindow* report = w.reportWindow();
        QVERIFY(report != nullptr);
        QVERIFY(report->isVisible());
        QVERIFY(!report->isModal());
        const tv::RunReport& run = w.lastReport();
        // All five funds from the list "Five" must be written, each to an existing file with at
        // least one line.
        QCOMPARE(run.funds.size(), std::size_t{5});
        QCOMPARE(run.Count(tv::FundResult::Written), std::size_t{5});
        for (const auto& fund : run.funds) {
            QVERIFY2(fs::exists(fund.file), fund.code.c_str());
            QVERIFY(fund.lines > 0);
        }
        QCOMPARE(run.source, std::string("Tiingo"));

        // The chart of a fund from the main window's fund selector.
        Find<QCheckBox>(&w, "optFonds")->click();
        auto* chartButton = Find<QToolButton>(&w, "cmdChart");
        QVERIFY(chartButton->isEnabled());
        // Counting beforehand shows that the chart opened as a new top-level window, rather than
        // reusing an existing one.
        const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
        chartButton->click();
        QWidget* chart = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "frmChart" && window->isVisible()) chart = window;
        // On failure, the last message shown is reported, which tells why no chart opened.
        QVERIFY2(chart != nullptr, MessageHooks().shown.empty() ? "" : qPrintable(MessageHooks().shown.back()));
        QVERIFY(static_cast<int>(QApplication::topLevelWidgets().size()) > windowsBefore);

        // Pictures of the main window with its report, when asked for.
        const QByteArray shots = qgetenv("TALLYVANE_SCREENSHOT_DIR");
        // The chart is closed and the full-list choice picked before the pictures are taken, so
        // they show the main window and its report alone.
        if (!shots.isEmpty()) {
            chart->close();
            Find<QCheckBox>(&w, "optCompleet")->click();
            const QByteArray language = qgetenv("TALLYVANE_SCREENSHOT_LANGUAGE");
            if (!language.isEmpty()) tv::gui::SetInterfaceLanguage(language.toStdString());
            // Any language other than Nederlands gets the suffix "en".
            const QString suffix = QString::fromStdString(tv::gui::InterfaceLanguage()) == "Nederlands" ? "nl" : "en";
            w.grab().save(QString::fromLocal8Bit(shots) + "/main-after-run-" + suffix + ".png");
            report->grab().save(QString::fromLocal8Bit(shots) + "/run-report-" + suffix + ".png");
        }
    }
};

// Builds the QApplication that the windows need, then runs every private slot, with each data row
// in turn.
QTEST_MAIN(WiringTest)
#include "WiringTest.moc"
