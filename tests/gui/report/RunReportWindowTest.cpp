// The window that tells after a run which funds arrived and how they look.
#include <QtTest>

#include <QAccessible>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTableView>

#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/report/ChartWindow.h"
#include "gui/report/QuoteChartView.h"
#include "gui/report/RunReportModel.h"
#include "gui/report/RunReportWindow.h"
#include "support/ScratchDir.h"

#include <QCandlestickSeries>

using tv::FundResult;
using tv::gui::RunReportModel;
using tv::gui::RunReportWindow;

namespace {

// One fixture row. The rows are listed in the order the unsorted table shows them, and several
// tests rely on that. A fund counts as a problem when it was not written, or when it was written
// with warnings, as MSFT is with 2.
struct FundCase {
    const char* code;
    FundResult result;
    std::size_t lines;
    int warnings;
    const char* outcome;  // as the table shows it
    bool problem;         // kept by "Only problems"
};
// Line counts that sort differently as text (9 > 250 > 10) and as numbers.
const FundCase kFunds[] = {
    {"AAPL", FundResult::Written, 250, 0, "written", false},
    {"MSFT", FundResult::Written, 9, 2, "written", true},
    {"IBM", FundResult::NoData, 0, 0, "no quotes", true},
    {"KO", FundResult::ServiceError, 0, 0, "service error", true},
    {"PEP", FundResult::Written, 10, 0, "written", false},
    {"XOM", FundResult::NotRequested, 0, 0, "not requested", true},
    {"CVX", FundResult::Stopped, 0, 0, "stopped", true},
};

// Turns kFunds into a report in the same order. Only Written funds get dates and a file path. The
// path joins folder and code with no separator added. No file is created here, so a Written fund's
// file is missing unless a test writes it, as the chart test does for MSFT.csv.
tv::RunReport MakeReport(const std::string& folder) {
    tv::RunReport report;
    report.source = "Tiingo";
    report.started = "2024-03-08 23:30:00";
    for (const FundCase& c : kFunds) {
        tv::FundReport fund;
        fund.code = c.code;
        fund.name = std::string(c.code) + " Inc";
        fund.result = c.result;
        fund.lines = c.lines;
        if (c.result == FundResult::Written) {
            fund.firstDate = "2024-03-04";
            fund.lastDate = "2024-03-08";
            fund.file = folder + c.code + ".csv";
        }
        // Only the service error gets a reason, so only KO, at table row 3, has text in the Reason
        // column.
        if (c.result == FundResult::ServiceError) fund.reason = "The API key is not valid.";
        // Each warning is the same HighBelowLow entry on the same date, so MSFT's count is 2 and
        // its tool tip names that date.
        for (int w = 0; w < c.warnings; ++w) fund.warnings.push_back({"2024-03-06", tv::QuoteProblem::HighBelowLow});
        report.funds.push_back(fund);
    }
    return report;
}

// Reads the cells through the view's model rather than the report. The values therefore come out
// in the order the view shows after sorting and filtering, not in kFunds order.
QStringList Column(QTableView* table, int column) {
    QStringList values;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        values << table->model()->index(row, column).data().toString();
    return values;
}

}  // namespace

// Each test slot gets a freshly built and shown window from init, so changes to sorting, filtering
// or language made in one slot do not carry over to the next.
class RunReportWindowTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<tv::test::ScratchDir> dir_;
    std::unique_ptr<RunReportWindow> window_;
    // Not owned: it points into window_ and is only valid until cleanup resets the window.
    QTableView* table_ = nullptr;

private slots:
    // English is set first because some slots switch to Dutch and every expected text here is
    // English. The message hooks are cleared and made active so a test can read the messages shown
    // during that test from shown.
    void init() {
        tv::gui::SetInterfaceLanguage("English");
        tv::gui::MessageHooks() = {};
        tv::gui::MessageHooks().active = true;
        dir_ = std::make_unique<tv::test::ScratchDir>();
        tv::Settings settings;
        settings.storageFolder = dir_->folder();
        // The file paths and the storage folder both point at the scratch folder, which the
        // folder-button test compares against.
        window_ = std::make_unique<RunReportWindow>(MakeReport(dir_->folder()), settings);
        window_->show();
        table_ = window_->findChild<QTableView*>("tblFunds");
        QVERIFY(table_);
    }
    // The window goes before the scratch folder it refers to.
    void cleanup() {
        window_.reset();
        dir_.reset();
    }

    // Compares row by row against kFunds, so it depends on the table starting unsorted and
    // unfiltered. Lines and Warnings are compared as number text, for example "250" and "2".
    void showsEveryFundWithItsOutcome() {
        QCOMPARE(table_->model()->rowCount(), int(std::size(kFunds)));
        for (int row = 0; row < int(std::size(kFunds)); ++row) {
            const FundCase& c = kFunds[row];
            const auto cell = [&](int column) { return table_->model()->index(row, column).data().toString(); };
            QCOMPARE(cell(RunReportModel::Code), QString(c.code));
            QCOMPARE(cell(RunReportModel::Outcome), QString(c.outcome));
            QCOMPARE(cell(RunReportModel::Lines), QString::number(c.lines));
            QCOMPARE(cell(RunReportModel::Warnings), QString::number(c.warnings));
        }
        QCOMPARE(table_->model()->index(3, RunReportModel::Reason).data().toString(),
                 QString("The API key is not valid."));
        // The warnings' dates and reasons are in the tool tip of their count.
        QVERIFY(table_->model()
                    ->index(1, RunReportModel::Warnings)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains("2024-03-06: high below low"));
        // A screen reader finds the table by name and reads the column titles.
        QCOMPARE(table_->accessibleName(), QString("Funds of the run"));
        QCOMPARE(table_->model()->headerData(RunReportModel::FirstDate, Qt::Horizontal).toString(),
                 QString("First date"));
        auto* summary = window_->findChild<QLabel*>("lblSummary");
        // Three of the seven funds are Written (AAPL, MSFT and PEP), which gives "7 funds: 3
        // written".
        QVERIFY(summary->text().startsWith("7 funds: 3 written"));
    }

    // KO (service error), XOM (not requested) and CVX (stopped) are worth
    // asking again; the button hands exactly those back, from the keyboard.
    void theRetryButtonHandsBackTheFailedFunds() {
        auto* retry = window_->findChild<QPushButton*>("cmdRetryFailed");
        QVERIFY(retry);
        QVERIFY(retry->isEnabled());
        QCOMPARE(retry->text(), QString("Fetch the failed funds again"));
        QCOMPARE(retry->accessibleName(), QString("Fetch the failed funds again"));
        // The three are KO, XOM and CVX. IBM (no quotes) and MSFT (written with warnings) are
        // problems but are not offered for a retry.
        QVERIFY(retry->accessibleDescription().contains("3 funds"));
        std::vector<std::string> handedBack;
        // The lambda copies the signal's list into handedBack, so after the key press handedBack
        // holds exactly what the window emitted.
        connect(window_.get(), &RunReportWindow::retryRequested, this,
                [&](const std::vector<std::string>& funds) { handedBack = funds; });
        retry->setFocus();
        // Space on the focused button clicks it, which proves the retry can be reached without a
        // mouse.
        QTest::keyClick(retry, Qt::Key_Space);
        // Each fund comes back as "code,name" in report order, with the name built by MakeReport.
        QCOMPARE(handedBack, (std::vector<std::string>{"KO,KO Inc", "XOM,XOM Inc", "CVX,CVX Inc"}));
        // Without such funds there is nothing to fetch again.
        tv::RunReport written;
        // A report holding only AAPL, the first fund, which is Written, leaves nothing to retry.
        written.funds.push_back(MakeReport(dir_->folder()).funds.front());
        RunReportWindow allWritten(written, tv::Settings{});
        auto* none = allWritten.findChild<QPushButton*>("cmdRetryFailed");
        QVERIFY(!none->isEnabled());
        QVERIFY(none->accessibleDescription().contains("No fund"));
    }

    void showsTheNotesOfTheRun() {
        // The window of init has no notes: no empty line for them.
        QVERIFY(!window_->findChild<QLabel*>("lblNotes")->isVisible());
        tv::RunReport report = MakeReport(dir_->folder());
        report.notes = {"2 of 7 funds were not requested and are kept for the next run."};
        RunReportWindow withNotes(report, tv::Settings{});
        // The window must be shown, or isVisible on the notes label would be false whatever the
        // window decides.
        withNotes.show();
        auto* notes = withNotes.findChild<QLabel*>("lblNotes");
        QVERIFY(notes->isVisible());
        QVERIFY(notes->text().contains("About the whole run"));
        QVERIFY(notes->text().contains("kept for the next run"));
        // TALLYVANE_SCREENSHOT_DIR: pictures of the window with notes and the retry button.
        const QByteArray shots = qgetenv("TALLYVANE_SCREENSHOT_DIR");
        // Pictures are saved only when the environment variable names a folder; otherwise the test
        // takes none.
        if (!shots.isEmpty()) withNotes.grab().save(QString::fromLocal8Bit(shots) + "/report-retry-en.png");
        // The same notes pointer is checked after the switch, so the label must be relabelled in
        // place rather than rebuilt.
        tv::gui::SetInterfaceLanguage("Nederlands");
        QVERIFY(notes->text().contains("Over de hele download"));
        withNotes.layout()->activate();  // the buttons take the widths of their new texts
        if (!shots.isEmpty()) withNotes.grab().save(QString::fromLocal8Bit(shots) + "/report-retry-nl.png");
        QCOMPARE(withNotes.findChild<QPushButton*>("cmdRetryFailed")->text(),
                 QString("Mislukte fondsen opnieuw ophalen"));
        // Restored here as well, so the window destroyed at the end of the slot was last seen in
        // English.
        tv::gui::SetInterfaceLanguage("English");
    }

    void announcedAsAWindowWithItsTitle() {
        // Asks Qt's accessibility layer, which is what a screen reader sees, rather than reading
        // the window title.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(window_.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("Run report"));
    }

    void onlyProblemsKeepsTheFundsToLookAt() {
        auto* only = window_->findChild<QCheckBox*>("chkOnlyProblems");
        QVERIFY(only);
        QCOMPARE(only->accessibleName(), QString("Only problems"));
        QStringList problems;
        // Built from kFunds in order, giving MSFT, IBM, KO, XOM and CVX. The filter must keep the
        // report's order.
        for (const FundCase& c : kFunds)
            if (c.problem) problems << c.code;

        only->setChecked(true);
        QCOMPARE(Column(table_, RunReportModel::Code), problems);
        only->setChecked(false);
        // Unchecking brings back all seven rows.
        QCOMPARE(table_->model()->rowCount(), int(std::size(kFunds)));
    }

    // Sorted as text, the line counts would come out as 0, 0, 0, 0, 10, 250, 9. Sorted as numbers
    // they come out as 0, 0, 0, 0, 9, 10, 250.
    void sortsLinesAsNumbers() {
        table_->horizontalHeader()->setSortIndicator(RunReportModel::Lines, Qt::AscendingOrder);
        QCOMPARE(Column(table_, RunReportModel::Lines), (QStringList{"0", "0", "0", "0", "9", "10", "250"}));
        table_->horizontalHeader()->setSortIndicator(RunReportModel::Lines, Qt::DescendingOrder);
        // Descending by lines gives 250 (AAPL), 10 (PEP) and 9 (MSFT) first.
        QCOMPARE(Column(table_, RunReportModel::Code).mid(0, 3), (QStringList{"AAPL", "PEP", "MSFT"}));
    }

    void enterOpensTheChartOfTheFundShown() {
        // Sorted and filtered, the row still leads to its own fund.
        tv::test::WriteAll(dir_->path() / "MSFT.csv",
                           "MSFT,D,03/04/24,400.00,405.00,398.00,404.00,20000000\r\n"
                           "MSFT,D,03/05/24,404.00,406.00,401.00,402.50,21000000\r\n"
                           "MSFT,D,03/06/24,402.50,400.00,403.00,401.00,19000000\r\n");
        window_->findChild<QCheckBox*>("chkOnlyProblems")->setChecked(true);
        table_->horizontalHeader()->setSortIndicator(RunReportModel::Code, Qt::DescendingOrder);
        // The five problem funds sorted descending by code are XOM, MSFT, KO, IBM and CVX, so MSFT
        // is at view row 1. Return must open MSFT from that position.
        const int msftRow = int(Column(table_, RunReportModel::Code).indexOf("MSFT"));
        QVERIFY(msftRow >= 0);
        table_->setCurrentIndex(table_->model()->index(msftRow, 0));
        QTest::keyClick(table_, Qt::Key_Return);

        // The chart is found as a child of the report window.
        auto* chart = window_->findChild<tv::gui::ChartWindow*>();
        QVERIFY(chart);
        QVERIFY(chart->isVisible());
        QCOMPARE(chart->Data().code, QString("MSFT"));
        QCOMPARE(chart->Chart()->Candles()->count(), 3);
        // Opening a readable file must not show any message.
        QVERIFY(tv::gui::MessageHooks().shown.empty());
    }

    void aFundWithoutFileSaysSoInsteadOfAChart() {
        // Unsorted and unfiltered, IBM sits at view row 2; it was never written and has no file.
        const int ibmRow = int(Column(table_, RunReportModel::Code).indexOf("IBM"));
        QVERIFY(window_->OpenChartOfRow(ibmRow) == nullptr);
        QVERIFY(window_->findChild<tv::gui::ChartWindow*>() == nullptr);
        QCOMPARE(tv::gui::MessageHooks().shown.size(), std::size_t{1});
        QVERIFY(tv::gui::MessageHooks().shown.front().contains("IBM"));

        // A written fund whose file has gone since.
        tv::gui::MessageHooks().shown.clear();
        // Row 0 is AAPL, which is Written and has a path, but its CSV was never created.
        QVERIFY(window_->OpenChartOfRow(0) == nullptr);
        QVERIFY(tv::gui::MessageHooks().shown.front().contains("cannot be read"));
    }

    void theFolderButtonOpensTheStorageFolder() {
        QList<QUrl> opened;
        // The opener is replaced only for the click and restored before any check, so a failing
        // QCOMPARE cannot leave the fake in place.
        const auto saved = RunReportWindow::FolderOpener();
        RunReportWindow::FolderOpener() = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        window_->findChild<QPushButton*>("cmdOpenFolder")->click();
        RunReportWindow::FolderOpener() = saved;
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.front().isLocalFile());
        // Compared as QDir values, so the form of the folder string (for example a trailing
        // separator) does not matter.
        QCOMPARE(QDir(opened.front().toLocalFile()), QDir(QString::fromStdString(dir_->folder())));
    }

    // Every outcome a person can act on, named in both languages.
    void showsEveryOutcomeKindInBothLanguages() {
        struct OutcomeCase {
            FundResult result;
            const char* english;
            const char* dutch;
        };
        // Covers Refused and NotWritten too, which kFunds lacks, so each outcome kind listed here
        // is checked once.
        const OutcomeCase cases[] = {
            {FundResult::Written, "written", "geschreven"},
            {FundResult::NoData, "no quotes", "geen koersen"},
            {FundResult::ServiceError, "service error", "fout van de dienst"},
            {FundResult::Refused, "refused", "geweigerd"},
            {FundResult::NotRequested, "not requested", "niet opgevraagd"},
            {FundResult::Stopped, "stopped", "gestopt"},
            {FundResult::NotWritten, "not written", "niet geschreven"},
        };
        tv::RunReport report;
        report.source = "EODHD";
        for (const auto& c : cases) {
            tv::FundReport fund;
            // The English text doubles as the code, just to keep the rows apart. These funds have
            // no name, dates or file.
            fund.code = c.english;
            fund.result = c.result;
            report.funds.push_back(fund);
        }
        tv::Settings settings;
        settings.storageFolder = dir_->folder();
        RunReportWindow window(report, settings);
        window.show();
        auto* table = window.findChild<QTableView*>("tblFunds");
        QVERIFY(table);
        // The language is switched with the window still open, so the same model must relabel its
        // existing rows.
        for (const char* language : {"English", "Nederlands"}) {
            tv::gui::SetInterfaceLanguage(language);
            for (int row = 0; row < int(std::size(cases)); ++row) {
                const bool dutch = QString(language) == "Nederlands";
                QCOMPARE(table->model()->index(row, RunReportModel::Outcome).data().toString(),
                         QString(dutch ? cases[row].dutch : cases[row].english));
            }
        }
        tv::gui::SetInterfaceLanguage("English");
    }

    void relabelsInDutch() {
        tv::gui::SetInterfaceLanguage("Nederlands");
        QCOMPARE(table_->model()->headerData(RunReportModel::Outcome, Qt::Horizontal).toString(), QString("Resultaat"));
        // Row 2 is IBM, whose NoData outcome reads "geen koersen" in Dutch.
        QCOMPARE(table_->model()->index(2, RunReportModel::Outcome).data().toString(), QString("geen koersen"));
        // Same counts as in English: 7 funds, 3 of them written.
        QVERIFY(window_->findChild<QLabel*>("lblSummary")->text().startsWith("7 fondsen: 3 geschreven"));
        QCOMPARE(window_->findChild<QCheckBox*>("chkOnlyProblems")->accessibleName(), QString("Alleen problemen"));
        tv::gui::SetInterfaceLanguage("English");
    }
};

QTEST_MAIN(RunReportWindowTest)
#include "RunReportWindowTest.moc"
