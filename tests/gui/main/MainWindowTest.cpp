// The main window on the offscreen platform: the date rules, the sources
// without a key, a run against servicesim with progress and usage, Stop with
// either answer, closing during a run, the Dutch texts, help and the error mail.
#include <QtTest>

#include <QAccessible>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QRadioButton>
#include <QTextBrowser>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrorEntry.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "download/RawDownloadFile.h"
#include "gui/common/HelpTopics.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/Pictures.h"
#include "gui/common/UiTexts.h"
#include "gui/main/DateSelection.h"
#include "gui/main/MainWindow.h"
#include "support/ScratchDir.h"
#include "support/ScratchHome.h"
#include "support/ServiceSimProcess.h"

namespace fs = std::filesystem;
using tv::gui::MainWindow;
using tv::gui::MessageHooks;

namespace {

// Web, mail and folder requests are recorded, never handed to the desktop.
class RecordingPlatform final : public tv::PlatformServices {
public:
    // Stores the link and answers with `opens`, so a test can both read what would have been
    // opened and act out a desktop that cannot open it.
    bool OpenUrl(const std::string& url) override {
        urls.push_back(url);
        return opens;
    }
    // Same as OpenUrl but for folders. The two share the one `opens` switch, so turning it off
    // makes links and folders fail together.
    bool OpenFolder(const std::string& folder) override {
        folders.push_back(folder);
        return opens;
    }
    // Filled in call order. webAndMailLinks reads the entries by position, so the order of its
    // clicks matters.
    std::vector<std::string> urls, folders;
    bool opens = true;  // false: the desktop has nothing that opens links or folders
};

// A home of its own for one window: settings, lists, documents and the
// temporary folder all inside a scratch folder.
using tv::test::ScratchHome;

// Counts only regular files directly inside the folder; subfolders and anything in them are not
// counted. The directory check makes a missing folder count as zero instead of letting
// directory_iterator throw.
std::size_t FilesIn(const std::string& folder) {
    std::size_t count = 0;
    if (!fs::is_directory(folder)) return 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) ++count;
    return count;
}

// Looks a combo box up by object name, such as "cboJaarStart"; callers use the result directly, so
// the name must exist in the widget tree.
QComboBox* Box(QWidget* w, const char* name) { return w->findChild<QComboBox*>(QLatin1String(name)); }

// Selects a value in a date selector as the person would.
void Pick(QWidget* w, const char* name, int value) {
    // Builds the text the box shows: year boxes, whose names contain "Jaar", use four zero-padded
    // digits and all others two. For example, month 3 becomes "03" and year 2024 becomes "2024".
    QComboBox* box = Box(w, name);
    const int index = box->findText(QStringLiteral("%1").arg(
        value, std::string(name).find("Jaar") != std::string::npos ? 4 : 2, 10, QLatin1Char('0')));
    // When the text is absent, the failure is recorded and Pick returns without touching the box;
    // the calling test then goes on with the box unchanged.
    QVERIFY2(index >= 0, name);
    // Changing the index this way fires the box's change signals, so the selector's date rules run
    // just as they would for a person's choice.
    box->setCurrentIndex(index);
}

// Produces "yyyy-mm-dd" from the current texts of the three boxes of one side. The names are built
// by appending "Start" or "Eind", so end=true reads cboJaarEind, cboMaandEind and cboDagEind.
QString DateOf(QWidget* w, bool end) {
    const QString side = end ? QStringLiteral("Eind") : QStringLiteral("Start");
    return Box(w, ("cboJaar" + side).toLatin1())->currentText() + u'-' +
           Box(w, ("cboMaand" + side).toLatin1())->currentText() + u'-' +
           Box(w, ("cboDag" + side).toLatin1())->currentText();
}

}  // namespace

// The scratch homes point TMPDIR into themselves; the next one is made in the real one.
void RestoreTemporaryFolder() {
    // Being static, this is read only once, at the first init() and before any scratch home has
    // changed TMPDIR; every later call puts that first value back. A value that was empty to begin
    // with is put back as unset.
    static const QByteArray original = qgetenv("TMPDIR");
    if (original.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", original);
}

// Each test builds its own home, platform and window through Start (or by hand), and cleanup
// releases them with the window first.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchHome> home_;
    // Declared before window_, so it is destroyed after it; the window is only handed a raw
    // pointer to this object.
    std::unique_ptr<RecordingPlatform> platform_;
    std::unique_ptr<MainWindow> window_;

    // A started window with a "Five" list (or the given one) and a Tiingo key.
    MainWindow& Start(int funds = 5, const std::string& tiingoKey = "demo") {
        // A new scratch home for every Start, so lists, settings and downloaded files never carry
        // over from one test to the next.
        home_ = std::make_unique<ScratchHome>();
        home_->WriteList("Five", funds);
        platform_ = std::make_unique<RecordingPlatform>();
        // Construction happens before StartUp, so the platform and the start-up hook can be
        // attached before start-up runs.
        window_ = std::make_unique<MainWindow>();
        window_->SetPlatformServices(platform_.get());
        // A fresh home has no settings yet: start-up writes the defaults and
        // would open the settings dialog on them.
        window_->settingsDialogHook = [](MainWindow&, int) {};
        // The program folder given is a "bin" folder inside the scratch home.
        window_->StartUp((home_->dir.path() / "bin").string());
        // The no-op hook covers start-up only; a test that wants to watch the settings dialog sets
        // its own hook afterwards.
        window_->settingsDialogHook = nullptr;
        // These values are changed on the settings as start-up left them, so whatever start-up
        // loaded or wrote as defaults does not replace them.
        window_->settings().Account(tv::kTiingoSource).apiKey = tiingoKey;
        window_->settings().bShowNotif = false;
        // A single parallel download makes funds go one at a time, which keeps the progress counts
        // that the run tests check predictable.
        window_->settings().iParallelDownloads = 1;
        window_->settings().bOneFilePerStock = true;  // one file per fund: files count funds
        // Enables or disables the source buttons again from the keys now present. Without this
        // call the Tiingo button would stay disabled, as it is with the default settings (see
        // firstStartOpensTheAccountsPage).
        window_->UpdateSourceChoice();
        return *window_;
    }

    // Copies every variable the simulator names into this process's environment, so downloads
    // reach the simulator. The tests call it before Start.
    void PointAtServiceSim(const tv::test::ServiceSimProcess& sim) {
        for (const auto& [name, value] : sim.environment()) qputenv(name.c_str(), value.c_str());
    }

    // Keeps the event loop running for up to 60 seconds and fails the test if a run is still going
    // after that.
    void WaitForRunEnd(MainWindow& w) { QTRY_VERIFY_WITH_TIMEOUT(!w.IsRunning(), 60000); }

private slots:
    // Runs before every test function. TMPDIR goes back to the real one, so the next scratch home
    // is not made inside the previous one.
    void init() {
        RestoreTemporaryFolder();
        // Clears recorded messages and queued answers from the previous test. active=true then
        // makes message windows be recorded and answered from the queue rather than shown for
        // real.
        MessageHooks() = {};
        MessageHooks().active = true;
        // The expected texts in most tests are English.
        tv::gui::SetInterfaceLanguage("English");
    }
    // Runs after every test function. The window goes before its scratch home, so it never
    // outlives the folders it uses.
    void cleanup() {
        window_.reset();
        home_.reset();
        RestoreTemporaryFolder();
    }

    // ------------------------------------------------------------ dates

    void dateRules_data() {
        // Each step is applied with Pick in the given order, so later steps see the result of the
        // date rules applied by earlier ones.
        QTest::addColumn<QStringList>("steps");  // "cboXxx=value", in order
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // Every row starts from both dates at the latest selectable date, 2026-06-15, so a row
        // that never touches the end expects 2026-06-15 there.
        QTest::newRow("february of a leap year has 29 days")
            << QStringList{"cboJaarStart=2024", "cboMaandStart=2", "cboDagStart=29"} << "2024-02-29"
            << "2026-06-15";
        // Trace: the start is 2024-01-31; when the month is set to April, which has 30 days, the
        // day becomes 30.
        QTest::newRow("the 31st becomes the 30th in April")
            << QStringList{"cboJaarStart=2024", "cboMaandStart=1", "cboDagStart=31", "cboMaandStart=4"} << "2024-04-30"
            << "2026-06-15";
        // December 2026 lies past 2026-06-15, so the end is pulled back to the latest date.
        QTest::newRow("an end after the latest date becomes the latest date")
            << QStringList{"cboMaandEind=12"} << "2026-06-15"
            << "2026-06-15";
        // Trace: the start is 2024-03-10 and the end 2024-03-20; setting the end day to 5 puts the
        // end before the start, so the start takes the end's day and both read 2024-03-05.
        QTest::newRow("end day before the start: the end's day, the start's month and year")
            << QStringList{"cboJaarStart=2024", "cboMaandStart=3", "cboDagStart=10", "cboJaarEind=2024",
                           "cboMaandEind=3",    "cboDagEind=20",   "cboDagEind=5"}
            << "2024-03-05"
            << "2024-03-05";
        // Trace: the start is 2024-05-01 and the end 2024-06-01; setting the start year to 2025
        // puts the start after the end, so the end takes the start's year and both read
        // 2025-06-01.
        QTest::newRow("start year after the end: the start's year, the end's day and month")
            << QStringList{"cboJaarStart=2024", "cboMaandStart=5", "cboDagStart=1",    "cboJaarEind=2024",
                           "cboMaandEind=6",    "cboDagEind=1",    "cboJaarStart=2025"}
            << "2025-06-01"
            << "2025-06-01";
        // These steps take both dates through months of different lengths, so a day copied from
        // one date lands in a month that may lack it; the row expects both dates to end on
        // 2024-01-31.
        QTest::newRow("a copied day the month lacks becomes its last day")
            << QStringList{"cboJaarStart=2024", "cboMaandStart=1", "cboDagStart=31", "cboJaarEind=2024",
                           "cboMaandEind=3",    "cboDagEind=1",    "cboMaandEind=2", "cboMaandStart=4",
                           "cboMaandStart=1",   "cboDagStart=31",  "cboMaandEind=1"}
            << "2024-01-31"
            << "2024-01-31";
        // The final step puts the start year at 2026 with a day past the 15th, beyond the latest
        // date; the equalized pair is held to 2026-06-15.
        QTest::newRow("an equalized date after the latest date is limited")
            << QStringList{"cboJaarStart=2025", "cboDagStart=20", "cboJaarEind=2025", "cboDagEind=25",
                           "cboJaarStart=2026"}
            << "2026-06-15"
            << "2026-06-15";
    }
    // A fresh selector for each row. Fill followed by Restore({}, false) places both dates at the
    // latest date before any step runs.
    void dateRules() {
        QFETCH(QStringList, steps);
        QFETCH(QString, start);
        QFETCH(QString, end);
        tv::gui::DateSelection dates;
        // A fixed latest date keeps the expectations independent of today's date.
        dates.SetLatestSelectable(2026, 6, 15);
        dates.Fill();
        dates.Restore({}, false);
        for (const QString& step : steps) {
            const QStringList parts = step.split(u'=');
            Pick(&dates, parts[0].toLatin1().constData(), parts[1].toInt());
        }
        QCOMPARE(DateOf(&dates, false), start);
        QCOMPARE(DateOf(&dates, true), end);
    }

    void dayCountFollowsMonthAndYear_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("February 2024") << 2024 << 2 << 29;
        QTest::newRow("February 2023") << 2023 << 2 << 28;
        QTest::newRow("April") << 2024 << 4 << 30;
        QTest::newRow("December") << 2023 << 12 << 31;
    }
    // The year is picked before the month, so February is counted within the right year; 2024
    // gives 29 entries and 2023 gives 28.
    void dayCountFollowsMonthAndYear() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        tv::gui::DateSelection dates;
        // With the latest date at the end of 2026, every month of 2023 and 2024 can be chosen.
        dates.SetLatestSelectable(2026, 12, 31);
        dates.Fill();
        dates.Restore({}, false);
        Pick(&dates, "cboJaarStart", year);
        Pick(&dates, "cboMaandStart", month);
        QCOMPARE(Box(&dates, "cboDagStart")->count(), days);
    }

    // The weekday tooltips appear in Dutch once SetDutchWeekdays(true) is called.
    void weekdayToolTips() {
        tv::gui::DateSelection dates;
        dates.SetLatestSelectable(2026, 6, 15);
        dates.Fill();
        dates.Restore({}, false);
        dates.SetDutchWeekdays(true);
        Pick(&dates, "cboJaarStart", 2024);
        Pick(&dates, "cboMaandStart", 3);
        Pick(&dates, "cboDagStart", 10);  // a Sunday
        QCOMPARE(Box(&dates, "cboDagStart")->toolTip(), QStringLiteral("Zondag"));
        // The end's year box, too, carries the weekday of the whole end date, here the latest
        // date, untouched.
        QCOMPARE(Box(&dates, "cboJaarEind")->toolTip(), QStringLiteral("Maandag"));  // 2026-06-15
    }

    // The remembered choices are indices into the boxes, as the existing comments read them.
    void rememberedDatesOrLatest() {
        tv::DownloadChoices remembered;
        remembered.dayStart = 4;    // 5th
        remembered.monthStart = 2;  // March
        remembered.yearStart = 16;  // 2024
        remembered.dayEnd = -1;     // the last day
        remembered.monthEnd = 3;    // April
        remembered.yearEnd = 16;
        tv::gui::DateSelection dates;
        dates.SetLatestSelectable(2026, 6, 15);
        dates.Fill();
        // With true, the remembered choices are used; dayEnd -1 picks the last day of April, which
        // is the 30th.
        dates.Restore(remembered, true);
        QCOMPARE(DateOf(&dates, false), QStringLiteral("2024-03-05"));
        QCOMPARE(DateOf(&dates, true), QStringLiteral("2024-04-30"));
        // With false, the remembered choices are ignored and both dates go to the latest
        // selectable date.
        dates.Restore(remembered, false);
        QCOMPARE(DateOf(&dates, false), QStringLiteral("2026-06-15"));
        QCOMPARE(DateOf(&dates, true), QStringLiteral("2026-06-15"));
    }

    // ------------------------------------------------------------ sources

    void sourceWithoutKeyCannotBeSelected() {
        // Start gives only Tiingo a key, so the Alpha Vantage button starts out disabled.
        MainWindow& w = Start();
        auto* alpha = w.findChild<QRadioButton*>("optAlphaV");
        auto* tiingo = w.findChild<QRadioButton*>("optTiingo");
        auto* usage = w.findChild<QLabel*>("lblMsgRemaining");
        tiingo->click();
        QVERIFY(tiingo->isChecked());
        // Read after Tiingo is chosen, so the later comparison shows that forcing the keyless
        // button did not change the usage line.
        const QString label = usage->text();
        QVERIFY(!alpha->isEnabled());
        alpha->setChecked(true);  // even when ticked by code it does not stay
        // Reapplying the choice unticks the keyless button again and keeps its source out of the
        // request.
        w.UpdateSourceChoice();
        QVERIFY(!alpha->isChecked());
        QVERIFY(w.request().source != tv::kAlphaVantageSource);
        QCOMPARE(usage->text(), label);
        QVERIFY(w.AnyApiKey());
    }

    // The request names a source that has no key, yet no button is ticked for it; GO must refuse
    // instead of starting a run.
    void goRefusesASourceWithoutKey() {
        MainWindow& w = Start();
        w.settings().Account(tv::kAlphaVantageSource).apiKey = "";
        w.request().source = tv::kAlphaVantageSource;  // remembered, but without a key nothing is ticked
        w.UpdateSourceChoice();
        w.cmdGo_Click();
        QVERIFY(!w.IsRunning());
        // The refusal is the last message recorded by the hooks.
        QCOMPARE(MessageHooks().shown.back(), tv::gui::OwnTextQ("MainWindow.SourceWithoutKey"));
    }

    // The first start writes the default settings, which hold no key: the
    // settings open on the Accounts page, and a source button says why it
    // cannot be chosen.
    void firstStartOpensTheAccountsPage() {
        // Builds the window by hand instead of with Start, so no key is set and the default
        // settings stay as start-up writes them.
        home_ = std::make_unique<ScratchHome>();
        home_->WriteList("Five", 5);
        platform_ = std::make_unique<RecordingPlatform>();
        window_ = std::make_unique<MainWindow>();
        window_->SetPlatformServices(platform_.get());
        std::vector<int> pages;
        // Records each settings page start-up asks for, instead of opening the dialog.
        window_->settingsDialogHook = [&pages](MainWindow&, int page) { pages.push_back(page); };
        window_->StartUp((home_->dir.path() / "bin").string());
        window_->settingsDialogHook = nullptr;
        // Start-up asks for the dialog exactly once, and on the Accounts page.
        QCOMPARE(pages, std::vector<int>{MainWindow::kAccountsPage});

        auto* tiingo = window_->findChild<QRadioButton*>("optTiingo");
        QVERIFY(!tiingo->isEnabled());
        // The reason is the SourceNoKey text with the source name filled in; the tooltip and the
        // accessible description both carry it.
        const QString why = tv::gui::OwnTextQ("MainWindow.SourceNoKey").arg(QStringLiteral("Tiingo"));
        QCOMPARE(tiingo->toolTip(), why);
        QCOMPARE(tiingo->accessibleDescription(), why);
        QVERIFY(why.contains(QStringLiteral("Accounts")));
        // After the language switch the description is compared with the same text fetched in
        // Dutch, which shows it is rebuilt in the new language.
        tv::gui::SetInterfaceLanguage("Nederlands");
        QCOMPARE(tiingo->accessibleDescription(),
                 tv::gui::OwnTextQ("MainWindow.SourceNoKey").arg(QStringLiteral("Tiingo")));
        tv::gui::SetInterfaceLanguage("English");

        // With a key the button is enabled and the reason goes.
        window_->settings().Account(tv::kTiingoSource).apiKey = "demo";
        window_->UpdateSourceChoice();
        QVERIFY(tiingo->isEnabled());
        QVERIFY(tiingo->accessibleDescription().isEmpty());
        QCOMPARE(tiingo->toolTip(), tv::gui::OwnTextQ("MainWindow.SourceTip").arg(QStringLiteral("Tiingo")));
    }

    void noKeyAtAllOpensTheAccountsPage() {
        // An empty Tiingo key leaves no source with a key at all.
        MainWindow& w = Start(5, "");
        QVERIFY(!w.AnyApiKey());
        int page = -1;
        w.settingsDialogHook = [&page](MainWindow&, int shown) { page = shown; };
        // GO with no key anywhere asks for the Accounts page; waiting for the run end confirms
        // nothing is left running.
        w.cmdGo_Click();
        WaitForRunEnd(w);
        QCOMPARE(page, MainWindow::kAccountsPage);
    }

    // ------------------------------------------------------------ lists

    void listSelectionReadsOnlyANewList() {
        // The second list is written after start-up, so it only appears once the selectors are
        // filled again.
        MainWindow& w = Start();
        home_->WriteList("Zulu", 2);
        w.FillSelectors(false, true, false);
        QComboBox* lists = Box(&w, "cboDownloadList");
        QComboBox* funds = Box(&w, "cboFonds");
        QCOMPARE(lists->count(), 2);
        // List files are shown by file name; the list that was already selected stays selected
        // after the refill.
        QCOMPARE(lists->currentText(), QStringLiteral("Five List.csv"));
        QCOMPARE(funds->count(), 5);
        // The same list again is not read again.
        home_->WriteList("Five", 1);
        lists->setCurrentIndex(0);
        QCOMPARE(funds->count(), 5);
        // Another list is read.
        lists->setCurrentIndex(1);
        QCOMPARE(funds->count(), 2);
        // A list of four characters or fewer has no funds.
        tv::test::WriteAll(home_->listFolder() / "Tiny List.csv", "A,BC");
        w.FillSelectors(false, true, false);
        lists->setCurrentIndex(lists->findText(QStringLiteral("Tiny List.csv")));
        QCOMPARE(funds->count(), 0);
        // The list shown is deleted in the editor: the last remaining one is read.
        fs::remove(home_->listFolder() / "Tiny List.csv");
        // The shown list has been removed; this refill falls back to the remaining list, and its
        // two funds are read.
        w.FillSelectors(false, true, true);
        QCOMPARE(lists->currentText(), QStringLiteral("Zulu List.csv"));
        QCOMPARE(funds->count(), 2);
    }

    // Options come in pairs: historical or latest quotes, and one fund or the complete list.
    // Unticking one of a pair ticks the other and switches which controls are enabled.
    void onePairTicksTheOther() {
        MainWindow& w = Start();
        auto* hist = w.findChild<QCheckBox*>("optHist");
        auto* one = w.findChild<QCheckBox*>("optFonds");
        hist->click();  // unticking historical ticks latest
        QVERIFY(w.findChild<QCheckBox*>("optVandaag")->isChecked());
        // Latest quotes need no date range, so the date selection is disabled.
        QVERIFY(!w.findChild<QWidget*>("picHistDateSelection")->isEnabled());
        QVERIFY(w.request().latestQuotes);
        one->click();
        QVERIFY(!w.findChild<QCheckBox*>("optCompleet")->isChecked());
        // For one fund, the fund box is used and the list box is disabled.
        QVERIFY(!Box(&w, "cboDownloadList")->isEnabled());
        QVERIFY(Box(&w, "cboFonds")->isEnabled());
        one->click();  // unticking one fund ticks the complete list
        QVERIFY(w.findChild<QCheckBox*>("optCompleet")->isChecked());
        QVERIFY(Box(&w, "cboDownloadList")->isEnabled());
        QVERIFY(!Box(&w, "cboFonds")->isEnabled());
    }

    // ------------------------------------------------------------ cost preview

    // Under GO the window tells what the run will cost and what is left,
    // following the person's choices, in the interface language.
    void costPreviewFollowsTheChoices() {
        // TALLYVANE_SCREENSHOT_DIR: pictures of the window with its preview.
        const auto picture = [](QWidget& window, const char* name) {
            // Pictures are saved only when the variable is set, as "<name>.png" in the folder it
            // names.
            const QByteArray shots = qgetenv("TALLYVANE_SCREENSHOT_DIR");
            if (!shots.isEmpty()) window.grab().save(QString::fromLocal8Bit(shots) + "/" + name + ".png");
        };
        MainWindow& w = Start();
        w.settings().Account(tv::kEodhdSource).apiKey = "demo";
        // A limit of 20 with 18 already used leaves 2 EODHD requests today, fewer than the 5 a
        // five-fund list needs; hence the later "does not fit: 2 left today".
        w.settings().Account(tv::kEodhdSource).Limit(tv::kEodHdRateLimit.name) = 20;
        w.settings().Account(tv::kEodhdSource).count = 18;
        w.UpdateSourceChoice();
        auto* preview = w.findChild<QLabel*>("lblCostPreview");
        QVERIFY(preview);
        QCOMPARE(preview->accessibleName(), QStringLiteral("Cost of the download"));
        w.findChild<QRadioButton*>("optTiingo")->click();
        // QTRY_COMPARE keeps processing events until the text matches or the timeout passes. One
        // request is counted per fund, five here.
        QTRY_COMPARE(preview->text(), QStringLiteral("5 requests; Tiingo: 50 left this hour, 1000 today"));
        // GO's accessible description repeats the preview, so the cost can also be heard from the
        // button.
        QCOMPARE(w.findChild<QWidget*>("cmdGO")->accessibleDescription(), preview->text());
        picture(w, "cost-preview-en");
        w.findChild<QCheckBox*>("optFonds")->click();
        // A single fund gives the singular "1 request".
        QTRY_COMPARE(preview->text(), QStringLiteral("1 request; Tiingo: 50 left this hour, 1000 today"));
        // Back to the complete list before switching the source, so the EODHD preview counts five
        // funds.
        w.findChild<QCheckBox*>("optCompleet")->click();
        w.findChild<QRadioButton*>("optEodHd")->click();
        QTRY_COMPARE(preview->text(), QStringLiteral("5 requests; EODHD: does not fit: 2 left today"));
        picture(w, "cost-preview-does-not-fit-en");
        w.settings().language = "Nederlands";
        tv::gui::SetInterfaceLanguage("Nederlands");
        // Both the settings language and the interface language are set, and the preview is
        // rebuilt in Dutch, as is its accessible name.
        QTRY_COMPARE(preview->text(), QStringLiteral("5 verzoeken; EODHD: past niet: nog 2 vandaag"));
        QCOMPARE(preview->accessibleName(), QStringLiteral("Kosten van de download"));
        picture(w, "cost-preview-does-not-fit-nl");
        w.findChild<QRadioButton*>("optTiingo")->click();
        QTRY_COMPARE(preview->text(), QStringLiteral("5 verzoeken; Tiingo: nog 50 dit uur, 1000 vandaag"));
        picture(w, "cost-preview-nl");
        // Resets the language for any later steps; init sets English again before the next test
        // anyway.
        tv::gui::SetInterfaceLanguage("English");
    }

    // ------------------------------------------------------------ runs

    void goWritesFilesAndShowsProgressAndUsage() {
        // The simulator process lives for the length of this test.
        tv::test::ServiceSimProcess sim;
        PointAtServiceSim(sim);
        MainWindow& w = Start();
        w.findChild<QRadioButton*>("optTiingo")->click();
        // progressChanged gives the bar steps, runProgress the typed per-fund events, and
        // runFinished the end of the run with a bool argument.
        QSignalSpy progress(&w.ui(), &tv::gui::GuiUserInterface::progressChanged);
        QSignalSpy fundEvents(&w.ui(), &tv::gui::GuiUserInterface::runProgress);
        QSignalSpy finished(&w, &MainWindow::runFinished);
        w.cmdGo_Click();
        // Checked right after GO: the run is active, the list box and settings are locked, and
        // Stop is visible.
        QVERIFY(w.IsRunning());
        QVERIFY(!w.findChild<QWidget*>("cboDownloadList")->isEnabled());
        QVERIFY(!w.findChild<QWidget*>("cmdSettings")->isEnabled());
        QVERIFY(w.findChild<QWidget*>("cmdStop")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        // The run reports true in its first argument.
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        // One file per fund is set in Start, so five funds give five files.
        QCOMPARE(FilesIn(w.settings().storageFolder), std::size_t{5});
        QVERIFY(progress.count() >= 5);  // one step per fund at least
        // The typed events reach the window's thread, the last one saying the run ended.
        QVERIFY(fundEvents.count() >= 6);
        // Funds are numbered from 1 in the events.
        QCOMPARE(fundEvents.first().at(0).value<tv::RunProgress>().fund, std::size_t{1});
        QVERIFY(fundEvents.last().at(0).value<tv::RunProgress>().phase == tv::RunProgress::Phase::Finished);
        QCOMPARE(w.findChild<QLabel*>("lblMsgRemaining")->text(), QStringLiteral("(Used:  5x this session)"));
        // Every fund used one request, and the count is kept in the account settings.
        QCOMPARE(w.settings().Account(tv::kTiingoSource).count, 5L);
        QVERIFY(w.findChild<QWidget*>("cmdGO")->isEnabled());
        // After the run the controls are unlocked again.
        QVERIFY(w.findChild<QWidget*>("cboDownloadList")->isEnabled());
    }

    // A run larger than what is left of the day fetches what fits; Continue
    // then offers the rest, and fetches just those.
    void continueFetchesTheFundsLeftForAnotherDay() {
        tv::test::ServiceSimProcess sim;
        PointAtServiceSim(sim);
        MainWindow& w = Start();
        w.settings().Account(tv::kEodhdSource).apiKey = "demo";
        w.settings().Account(tv::kEodhdSource).Limit(tv::kEodHdRateLimit.name) = 20;
        // With a limit of 20, this run fetches three funds and keeps the other two of the five for
        // Continue.
        w.settings().Account(tv::kEodhdSource).count = 17;  // three requests left today
        w.UpdateSourceChoice();
        w.findChild<QRadioButton*>("optEodHd")->click();
        auto* resume = w.findChild<QPushButton*>("cmdContinue");
        QVERIFY(resume);
        // The description is filled in as soon as EODHD is chosen, even though nothing waits yet.
        QTRY_VERIFY(!resume->accessibleDescription().isEmpty());
        QVERIFY(!resume->isEnabled());  // nothing waits yet
        QCOMPARE(resume->accessibleName(), QStringLiteral("Continue the list"));
        QSignalSpy finished(&w, &MainWindow::runFinished);
        w.cmdGo_Click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QCOMPARE(FilesIn(w.settings().storageFolder), std::size_t{3});
        // After the partial run Continue becomes usable, and both its tooltip and its accessible
        // description count the two funds left.
        QTRY_VERIFY(resume->isEnabled());
        QVERIFY(resume->accessibleDescription().startsWith("2 funds of this list"));
        QCOMPARE(resume->toolTip(), resume->accessibleDescription());
        // Another source keeps nothing for this list.
        w.findChild<QRadioButton*>("optTiingo")->click();
        // The kept funds belong to EODHD, so choosing Tiingo disables Continue and choosing EODHD
        // again enables it.
        QTRY_VERIFY(!resume->isEnabled());
        w.findChild<QRadioButton*>("optEodHd")->click();
        QTRY_VERIFY(resume->isEnabled());
        // TALLYVANE_SCREENSHOT_DIR: pictures of the window with Continue offered.
        const QByteArray shots = qgetenv("TALLYVANE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) w.grab().save(QString::fromLocal8Bit(shots) + "/continue-en.png");
        tv::gui::SetInterfaceLanguage("Nederlands");
        QCOMPARE(resume->text(), QStringLiteral("Doorgaan"));
        // Processing events first lets the layout take the widths of the Dutch texts before the
        // picture is taken.
        QCoreApplication::processEvents();  // the new texts take their widths before the picture
        if (!shots.isEmpty()) w.grab().save(QString::fromLocal8Bit(shots) + "/continue-nl.png");
        tv::gui::SetInterfaceLanguage("English");

        // A zero count gives EODHD its full daily allowance again.
        w.settings().Account(tv::kEodhdSource).count = 0;  // the next day
        resume->setFocus();
        // Space on the focused button triggers it the way a keyboard user would.
        QTest::keyClick(resume, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
        QCOMPARE(FilesIn(w.settings().storageFolder), std::size_t{5});
        // The count started again at zero, so a value of 2 shows that only the two funds left were
        // requested.
        QCOMPARE(w.settings().Account(tv::kEodhdSource).count, 2L);  // only the two left were asked for
        QTRY_VERIFY(!resume->isEnabled());
    }

    // Each row queues one answer number for the save question; the row names say which answer each
    // number gives.
    void stopAsksWhetherToSave_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("converts");
        QTest::newRow("Yes converts what came") << 1 << true;
        QTest::newRow("No converts nothing") << 2 << false;
    }
    void stopAsksWhetherToSave() {
        QFETCH(int, button);
        QFETCH(bool, converts);
        // 150 ms of delay per request together with 30 funds keeps the run going long enough for
        // Stop to land in the middle.
        tv::test::ServiceSimProcess sim({"--latency-ms", "150"});
        PointAtServiceSim(sim);
        MainWindow& w = Start(30);
        w.findChild<QRadioButton*>("optTiingo")->click();
        // This answer is taken by the first hooked question, which here is the one Stop raises.
        MessageHooks().answers.push_back({button, false});
        w.cmdGo_Click();
        auto* bar = w.findChild<QProgressBar*>("progBar");
        // Waits until at least two funds are fetched, so a Yes answer has something to convert.
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 2, 30000);
        w.findChild<QToolButton*>("cmdStop")->click();
        WaitForRunEnd(w);
        // The save question must be among the messages that were recorded.
        QVERIFY(std::find(MessageHooks().shown.begin(), MessageHooks().shown.end(),
                          tv::gui::LangLine(tv::TextId::SaveWhatDownloaded)) != MessageHooks().shown.end());
        // The bar shows the funds fetched of all of them, not a full bar.
        QCOMPARE(bar->maximum(), 30);
        // The maximum stays at the total of 30 and the value stays at what was fetched, between 2
        // and 28, instead of jumping to a full bar.
        QVERIFY2(bar->value() >= 2 && bar->value() < 29, qPrintable(QString::number(bar->value())));
        const std::size_t files = FilesIn(w.settings().storageFolder);
        // Yes converts only the funds that came, 2 to 29 files; No leaves the storage folder
        // empty.
        if (converts) {
            QVERIFY(files >= 2);
            QVERIFY(files < 30);
        } else {
            QCOMPARE(files, std::size_t{0});
        }
        // The raw download is gone from the program's private temporary folder.
        const std::string raw = tv::PrivateTempFolder(w.settings().temporaryFolder);
        QVERIFY(fs::is_directory(raw));
        QCOMPARE(FilesIn(raw), std::size_t{0});
    }

    void refusedRunLeavesNoActivityBehind() {
        // With no key, GO refuses. The no-op hook stops the settings dialog from opening, so only
        // the refusal message is recorded.
        MainWindow& w = Start(5, "");  // no API key at all: "No account yet"
        w.settingsDialogHook = [](MainWindow&, int) {};
        MessageHooks().shown.clear();
        w.findChild<QToolButton*>("cmdGO")->click();
        WaitForRunEnd(w);
        QCOMPARE(MessageHooks().shown.size(), std::size_t{1});
        QVERIFY(MessageHooks().shown.front().startsWith(tv::gui::LangLine(tv::TextId::NoAccountMessage)));
        auto* activity = w.findChild<QLabel*>("lblActivity");
        // A refused run must not leave the activity label showing, nor the downloading text, nor a
        // hidden GO.
        QVERIFY(!activity->isVisible());
        QVERIFY(!activity->text().contains(tv::gui::LangLine(tv::TextId::Downloading)));
        QVERIFY(w.findChild<QWidget*>("cmdGO")->isVisible());
    }

    void closingDuringARunWithAnOpenQuestion() {
        // Slow responses, so that the question window opens while funds are still being fetched.
        tv::test::ServiceSimProcess sim({"--latency-ms", "150"});
        PointAtServiceSim(sim);
        MainWindow& w = Start(30);
        w.findChild<QRadioButton*>("optTiingo")->click();
        // With the hooks off, Stop's question opens as a real modal window and runs its own event
        // loop.
        MessageHooks().active = false;  // the real question window this time
        w.cmdGo_Click();
        auto* bar = w.findChild<QProgressBar*>("progBar");
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 1, 30000);
        // "Save what has been downloaded?" opens in a nested event loop; the
        // window is closed while it is open.
        QString openQuestion;
        bool closedAtOnce = true;
        QTimer poll;
        // Every 20 ms the timer looks for a modal window; once one is found, it stops, records the
        // window's object name and tries to close the main window from inside the question's event
        // loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (QApplication::activeModalWidget() == nullptr) return;
            poll.stop();
            openQuestion = QApplication::activeModalWidget()->objectName();
            // close() refuses at first because a run is still active; the window closes by itself
            // after the run ends, as the checks below show.
            closedAtOnce = w.close();
        });
        poll.start(20);
        w.findChild<QToolButton*>("cmdStop")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!poll.isActive(), 30000);
        QCOMPARE(openQuestion, QStringLiteral("frmMsgBox"));
        QVERIFY(!closedAtOnce);  // the run ends first
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsRunning(), 30000);
        QTRY_VERIFY(!w.isVisible());
        // Closing while the question is open converts nothing and leaves the temporary folder
        // empty.
        QCOMPARE(FilesIn(w.settings().storageFolder), std::size_t{0});  // closing converts nothing
        QCOMPARE(FilesIn(tv::PrivateTempFolder(w.settings().temporaryFolder)), std::size_t{0});
        // Settings are still written on this delayed close, with the window position and the
        // chosen source.
        const std::string settings = tv::test::ReadAll(w.folders().sSettingsPath);
        QVERIFY(settings.find("WindowX-pos=") != std::string::npos);
        QVERIFY(settings.find("DlSource=Tiingo") != std::string::npos);
    }

    void announcedAsAWindowWithItsTitle() {
        MainWindow& w = Start();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
        // Assistive tools see the main window with the Window role and a name that begins with the
        // program's name.
        QCOMPARE(window->role(), QAccessible::Window);
        QVERIFY(window->text(QAccessible::Name).startsWith("Tallyvane "));
    }

    // GO pressed with the keyboard: the keyboard is on Stop during the run (so
    // that Space stops it, never opens help) and back on GO after it.
    void keyboardStaysOnTheButtonInGosPlace() {
        tv::test::ServiceSimProcess sim({"--latency-ms", "150"});
        PointAtServiceSim(sim);
        // Eight funds with delayed responses keep the run going while the focus is checked.
        MainWindow& w = Start(8);
        w.findChild<QRadioButton*>("optTiingo")->click();
        w.show();
        // Keyboard focus and key clicks need an active window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* go = w.findChild<QToolButton*>("cmdGO");
        auto* stop = w.findChild<QToolButton*>("cmdStop");
        // Presses Tab at most 40 times until GO has the focus. When nothing has focus yet, the key
        // goes to the window itself.
        for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != go; ++tabs)
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(go));
        QTest::keyClick(go, Qt::Key_Space);
        QVERIFY(w.IsRunning());
        // Straight after Space, the focus has moved to Stop, which takes GO's place during the
        // run.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(stop));
        WaitForRunEnd(w);
        // After the run, the window's own focus widget is GO again.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(go));
    }

    void destroyingTheWindowDuringARunStopsIt() {
        tv::test::ServiceSimProcess sim({"--latency-ms", "150"});
        PointAtServiceSim(sim);
        MainWindow& w = Start(30);
        w.findChild<QRadioButton*>("optTiingo")->click();
        // With the hooks off, any question would wait for a person; destroying the window must end
        // the run without asking.
        MessageHooks().active = false;  // nothing may wait for a person now
        w.cmdGo_Click();
        auto* bar = w.findChild<QProgressBar*>("progBar");
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 1, 30000);
        // Both folders are read before the reset: `w` refers to the object held by window_ and
        // cannot be used after it is destroyed.
        const std::string raw = tv::PrivateTempFolder(w.settings().temporaryFolder);
        const std::string storage = w.settings().storageFolder;
        window_.reset();  // returns once the run has ended
        QCOMPARE(FilesIn(raw), std::size_t{0});
        // A run ended by destruction converts nothing and leaves no raw files behind.
        QCOMPARE(FilesIn(storage), std::size_t{0});
    }

    // ------------------------------------------------------------ language

    void textsFollowTheLanguage_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("dutch");
        // Each row gives an object name and its English and Dutch texts, ampersand shortcut
        // markers included.
        QTest::newRow("latest") << "optVandaag"
                                << "&Latest quotes"
                                << "&Laatste koersen";
        QTest::newRow("one fund") << "optFonds"
                                  << "&One fund"
                                  << "&Individueel fonds";
        QTest::newRow("GO tip") << "cmdGO"
                                << "Start downloading of quotes"
                                << "Start het downloaden van koersen";
        QTest::newRow("exit tip") << "cmdExit"
                                  << "Exit"
                                  << "Afsluiten";
        QTest::newRow("usage") << "lblMsgRemaining"
                               << "(Used:  0x this session)"
                               << "(Gebruikt:  0x deze sessie)";
    }
    void textsFollowTheLanguage() {
        QFETCH(QString, object);
        QFETCH(QString, english);
        QFETCH(QString, dutch);
        MainWindow& w = Start();
        w.findChild<QRadioButton*>("optTiingo")->click();
        // Tool buttons are compared by tooltip, other buttons by text, and anything else is read
        // as a label. QToolButton is a QAbstractButton, so it has to be tested first.
        const auto text = [&] {
            QWidget* widget = w.findChild<QWidget*>(object);
            if (auto* button = qobject_cast<QToolButton*>(widget)) return button->toolTip();
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
            return qobject_cast<QLabel*>(widget)->text();
        };
        QCOMPARE(text(), english);
        // Both the setting and the interface language are switched, as the other language tests
        // do.
        w.settings().language = "Nederlands";
        tv::gui::SetInterfaceLanguage("Nederlands");
        QCOMPARE(text(), dutch);
    }

    // ------------------------------------------------------------ help and errors

    void f1OpensTheHelpTopic() {
        MainWindow& w = Start();
        // No help folder is known yet, so F1 only reports that the help file is missing.
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(MessageHooks().shown.back(), QStringLiteral("The help file is not found."));
        // The help folder is taken from the source tree, relative to the test data folder.
        tv::gui::SetHelpFolders({QStringLiteral(TALLYVANE_TEST_DATA_DIR "/../../resources/help/")});
        w.findChild<QWidget*>("chkSchedule")->setProperty("checked", true);
        QTest::keyClick(&w, Qt::Key_F1);
        // findChild on the application object only finds QObject children of it, so each top-level
        // widget is searched next.
        auto* browser = qApp->findChild<QTextBrowser*>("helpBrowser");
        if (browser == nullptr)
            for (QWidget* top : QApplication::topLevelWidgets())
                if ((browser = top->findChild<QTextBrowser*>("helpBrowser")) != nullptr) break;
        QVERIFY(browser != nullptr);
        // The page opened is the English topic file, and it has content.
        QVERIFY(browser->source().toLocalFile().endsWith(QStringLiteral("English/topic-100.html")));
        QVERIFY(!browser->toPlainText().isEmpty());
    }

    void errorNoticeOffersTheMail() {
        MainWindow& w = Start();
        // Answers the mail question. The report carries an error number, a message and the
        // procedure it came from.
        MessageHooks().answers.push_back({1, false});  // "Yes" to the mail
        tv::ErrorReport report;
        report.error = {13, "Type mismatch"};
        report.procedure = "MainBas.CountDelimters";
        w.errors().HandleError(report);
        // The second-to-last message is the notice that the error log was written, split over two
        // lines; the last is the mail question.
        QCOMPARE(MessageHooks().shown.at(MessageHooks().shown.size() - 2),
                 tv::gui::SplitInTwoLines(tv::gui::LangLine(tv::TextId::ErrorLogWritten)));
        QCOMPARE(MessageHooks().shown.back(), tv::gui::LangLine(tv::TextId::MailErrorQuestion));
        // Saying Yes opens exactly one link: a mailto link that names the procedure and contains
        // no raw space, CR or LF.
        QCOMPARE(platform_->urls.size(), std::size_t{1});
        const std::string& link = platform_->urls.front();
        QVERIFY(link.rfind("mailto:", 0) == 0);
        QVERIFY(link.find("MainBas.CountDelimters") != std::string::npos);
        QVERIFY(link.find_first_of(" \r\n") == std::string::npos);  // the whole body is encoded
    }

    void exitSavesTheSourceOfTheSelectedButton() {
        MainWindow& w = Start();
        w.settings().Account(tv::kEodhdSource).apiKey = "demo";
        w.UpdateSourceChoice();
        w.findChild<QRadioButton*>("optTiingo")->click();
        // The click at (8, 8) lands on the button itself, so the choice goes through the mouse
        // path.
        QTest::mouseClick(w.findChild<QRadioButton*>("optEodHd"), Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(w.findChild<QRadioButton*>("optEodHd")->isChecked());
        // The request may still name the source of an earlier run: the button decides.
        w.request().source = tv::kTiingoSource;
        QVERIFY(w.close());
        const std::string saved = tv::test::ReadAll(w.folders().sSettingsPath);
        // The settings file ends its lines with CR LF; the value is saved as "EodHd".
        QVERIFY2(saved.find("DlSource=EodHd\r\n") != std::string::npos, saved.c_str());
    }

    // "Only new days" is ticked with the keyboard, remembered at exit and
    // ticked again at the next start; it can only be chosen with
    // historical quotes.
    void onlyNewDaysIsRememberedOverARestart() {
        MainWindow& first = Start();
        auto* historical = first.findChild<QCheckBox*>("optHist");
        auto* onlyNew = first.findChild<QCheckBox*>("chkOnlyNewDays");
        QVERIFY(onlyNew != nullptr);
        QVERIFY(!onlyNew->isChecked());  // a fresh settings file: off
        QVERIFY(!onlyNew->accessibleName().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        // Tab from "Historical quotes" reaches it; Space ticks it.
        historical->setFocus(Qt::TabFocusReason);
        QTest::keyClick(historical, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(onlyNew));
        QTest::keyClick(onlyNew, Qt::Key_Space);
        QVERIFY(onlyNew->isChecked());
        // Latest quotes: nothing to continue, the box cannot be used.
        auto* latest = first.findChild<QCheckBox*>("optVandaag");
        // Clicks at x=8 and half the height, so the click hits the box of the option.
        QTest::mouseClick(latest, Qt::LeftButton, {}, QPoint(8, latest->height() / 2));
        QVERIFY(!onlyNew->isEnabled());
        QTest::mouseClick(historical, Qt::LeftButton, {}, QPoint(8, historical->height() / 2));
        QVERIFY(onlyNew->isEnabled());
        const QByteArray shots = qgetenv("TALLYVANE_SHOT_DIR");
        if (!shots.isEmpty()) first.grab().save(QString::fromLocal8Bit(shots) + "/main-only-new-days-en.png");
        // The settings are written when the window closes.
        QVERIFY(first.close());
        const std::string settingsPath = first.folders().sSettingsPath;
        std::string saved = tv::test::ReadAll(settingsPath);
        QVERIFY2(saved.find("Only new days=1\r\n") != std::string::npos, saved.c_str());

        // The next start, in Dutch this time.
        const auto language = saved.find("Taal=");
        QVERIFY(language != std::string::npos);
        saved.replace(language, saved.find('\r', language) - language, "Taal=Nederlands");
        tv::test::WriteAll(settingsPath, saved);
        // A second window on the stack reads the same scratch home. It is built without Start so
        // the edited settings stay untouched; window_ still holds the first window.
        MainWindow again;
        again.SetPlatformServices(platform_.get());
        again.StartUp((home_->dir.path() / "bin").string());
        auto* onlyNewAgain = again.findChild<QCheckBox*>("chkOnlyNewDays");
        QVERIFY(onlyNewAgain->isChecked());
        QCOMPARE(onlyNewAgain->accessibleName(), QStringLiteral("Alleen nieuwe dagen"));
        if (!shots.isEmpty()) {
            QVERIFY(QTest::qWaitForWindowExposed(&again));
            again.grab().save(QString::fromLocal8Bit(shots) + "/main-only-new-days-nl.png");
        }
        QVERIFY(again.close());
    }

    // Checks the saved Y position across restarts, so the window does not drift from one start to
    // the next.
    void windowStaysWhereItWasOverStarts() {
        MainWindow& first = Start();
        first.move(QPoint(200, 150));
        QVERIFY(first.close());
        const std::string settingsPath = first.folders().sSettingsPath;
        // Returns the whole "WindowY-pos=..." line up to the CR, so the comparison covers the full
        // stored value.
        const auto savedY = [&settingsPath] {
            const std::string text = tv::test::ReadAll(settingsPath);
            const auto at = text.find("WindowY-pos=");
            return text.substr(at, text.find('\r', at) - at);
        };
        const std::string afterFirst = savedY();
        // Three more starts and closes must each leave the value saved after the first close
        // unchanged.
        for (int start = 0; start < 3; ++start) {
            MainWindow again;
            again.SetPlatformServices(platform_.get());
            again.StartUp((home_->dir.path() / "bin").string());
            QVERIFY(QTest::qWaitForWindowExposed(&again));
            QVERIFY(again.close());
            QCOMPARE(savedY(), afterFirst);
        }
    }

    void pictureButtonsShowFittingPictures() {
        // A small icon theme with only a mail and a settings picture.
        tv::test::ScratchDir themes;
        // A minimal icon theme: one fixed 32-pixel folder described by index.theme, holding only
        // two red pictures.
        const fs::path apps = themes.path() / "trial" / "32x32" / "apps";
        fs::create_directories(apps);
        tv::test::WriteAll(themes.path() / "trial" / "index.theme",
                           "[Icon Theme]\nName=Trial\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        for (const char* name : {"mail-send", "preferences-system"})
            QVERIFY(picture.save(QString::fromStdString((apps / (std::string(name) + ".png")).string())));
        // The theme search paths and theme name are global to the application, so they are kept
        // here and set back at the end of the test.
        const QStringList savedPaths = QIcon::themeSearchPaths();
        const QString savedTheme = QIcon::themeName();
        QIcon::setThemeSearchPaths({QString::fromStdString(themes.path().string())});
        QIcon::setThemeName(QStringLiteral("trial"));
        MainWindow& w = Start();
        // With the trial theme in place, both buttons use the theme pictures, identified by their
        // icon names.
        QCOMPARE(w.findChild<QToolButton*>("picMail")->icon().name(), QStringLiteral("mail-send"));
        QCOMPARE(w.findChild<QToolButton*>("cmdSettings")->icon().name(), QStringLiteral("preferences-system"));
        // Without a fitting theme picture the program's own one, never a folder or a list.
        QIcon::setThemeName(QStringLiteral("none-such"));
        MainWindow plain;
        const QImage mail = plain.findChild<QToolButton*>("picMail")->icon().pixmap(32, 32).toImage();
        const QImage settings = plain.findChild<QToolButton*>("cmdSettings")->icon().pixmap(32, 32).toImage();
        QStyle* style = plain.style();
        QVERIFY(!mail.isNull() && !settings.isNull());
        // The fallback must differ from the style's folder and list pictures, and the mail picture
        // must be the built-in one drawn for this style.
        QVERIFY(mail != style->standardIcon(QStyle::SP_FileDialogNewFolder).pixmap(32, 32).toImage());
        QVERIFY(settings != style->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32).toImage());
        QCOMPARE(mail, tv::gui::BuiltInPicture(tv::gui::Picture::Mail, style).pixmap(32, 32).toImage());
        QIcon::setThemeSearchPaths(savedPaths);
        QIcon::setThemeName(savedTheme);
    }

    void linksSaySoWhenNothingOpensThem_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");
        QTest::newRow("web site") << "picWeb"
                                  << "English"
                                  << "Nothing on this computer could open";
        QTest::newRow("mail") << "picMail"
                              << "English"
                              << "Nothing on this computer could open";
        QTest::newRow("web site, Dutch") << "picWeb"
                                         << "Nederlands"
                                         << "Niets op deze computer kon";
    }
    void linksSaySoWhenNothingOpensThem() {
        QFETCH(QString, object);
        QFETCH(QString, language);
        QFETCH(QString, start);
        MainWindow& w = Start();
        tv::gui::SetInterfaceLanguage(language.toStdString());
        // Every open request now fails; the link is still requested exactly once and a single
        // message is shown.
        platform_->opens = false;
        MessageHooks().shown.clear();
        w.findChild<QToolButton*>(object)->click();
        QCOMPARE(platform_->urls.size(), std::size_t{1});
        QCOMPARE(MessageHooks().shown.size(), std::size_t{1});
        // The message starts with the text for the chosen language.
        QVERIFY2(MessageHooks().shown.front().startsWith(start), qPrintable(MessageHooks().shown.front()));
        // For mail, the message also names the address, so it can still be used by hand.
        if (object == "picMail")
            QVERIFY(MessageHooks().shown.front().contains(QString::fromStdString(tv::gui::BuiltInMakerLinks().mail)));
    }

    void webAndMailLinks() {
        MainWindow& w = Start();
        w.findChild<QToolButton*>("picWeb")->click();
        w.findChild<QToolButton*>("picMail")->click();
        tv::gui::SetInterfaceLanguage("Nederlands");
        w.findChild<QToolButton*>("picWeb")->click();
        // Two clicks in English and one in Dutch give three requests, in that order.
        QCOMPARE(platform_->urls.size(), std::size_t{3});
        const tv::gui::MakerLinks links = tv::gui::BuiltInMakerLinks();
        QCOMPARE(platform_->urls[0], links.website);
        // The mail link carries an encoded greeting: %20 for spaces and %0D%0A for line breaks.
        QCOMPARE(platform_->urls[1], "mailto:" + links.mail + "?body=Hi%20Tallyvane,%0D%0A%0D%0A");
        // The Dutch web link ends with its own path.
        QVERIFY(platform_->urls[2].ends_with("/nl-2/"));
    }
};

// Creates the application object and runs every private slot in declaration order, with init
// before and cleanup after each test function.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
