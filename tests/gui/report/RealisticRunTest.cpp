// A run's worth of funds written by the program's own writer, read back into
// a run report and shown: the report window and the chart must agree with
// what the files hold. With TALLYVANE_SCREENSHOT_DIR set it also saves
// pictures of both windows in English and Dutch.
#include <QtTest>

#include <QCandlestickSeries>
#include <QLabel>
#include <QScatterSeries>
#include <QTableView>

#include <cmath>

#include "model/DownloadRequest.h"
#include "download/services/tiingo/Tiingo.h"
#include "base/TextFile.h"
#include "base/UserInterface.h"
#include "convert/CalendarDays.h"
#include "convert/OutputFiles.h"
#include "convert/OutputLines.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/report/ChartWindow.h"
#include "gui/report/QuoteChartView.h"
#include "gui/report/RunReportModel.h"
#include "gui/report/RunReportWindow.h"
#include "report/OutputReader.h"
#include "support/ScratchDir.h"

namespace {

struct GeneratedFund {
    const char* code;
    const char* name;
    // The first day's open; it also seeds the random walk, so each fund differs but repeats on
    // every run.
    double start;
    int days;
    int splitAt;   // the close halves on this trading day (-1: never)
    int gapAfter;  // two quiet weeks after this trading day (-1: never)
};
// Order matters: run.funds[i] and report row i follow this array, so row 1 is NVDA with its split
// at day 250, and ASML.AS has a gap after day 140.
const GeneratedFund kGenerated[] = {
    {"AAPL", "Apple Inc", 172.0, 320, -1, -1},
    {"NVDA", "NVIDIA Corp", 480.0, 320, 250, -1},
    {"ASML.AS", "ASML Holding", 610.0, 320, -1, 140},
};

// Standard quote lines of a calm random walk on weekdays from 2023-01-02,
// the same on every run.
std::string StandardFund(const GeneratedFund& fund) {
    // The text starts with one line carrying name, code and column list, then one line per trading
    // day. AdjClose is listed twice, and the close is written twice to match.
    std::string text =
        std::string(fund.name) + ',' + fund.code + ",Date,AdjOpen,AdjHigh,AdjLow,AdjClose,AdjClose,AdjVolume\r\n";
    QDate date(2023, 1, 2);
    double close = fund.start;
    // For AAPL the seed starts at 12345+172 = 12517.
    unsigned seed = 12345u + static_cast<unsigned>(fund.start);
    const auto next = [&seed] {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32.
        seed = seed * 1103515245u + 12345u;
        // Drops the low 8 bits, then keeps four decimal digits, giving 0.0000 to 0.9999.
        return static_cast<double>((seed >> 8) % 10000) / 10000.0;  // 0 ... 1
    };
    for (int i = 0; i < fund.days; ++i) {
        while (date.dayOfWeek() > 5) date = date.addDays(1);
        // For ASML.AS (gapAfter 140), quote 141 is dated 14 days after the next weekday, which
        // leaves two weeks without quotes. The weekend skip is repeated after the jump.
        if (fund.gapAfter >= 0 && i == fund.gapAfter + 1) date = date.addDays(14);
        while (date.dayOfWeek() > 5) date = date.addDays(1);
        // On splitAt the open is half the previous close, so that day's close is roughly half as
        // well.
        const double open = i == fund.splitAt ? close / 2 : close;
        // A daily move between (0-0.48)*0.035 = -1.68% and (0.9999-0.48)*0.035 ≈ +1.82%.
        const double move = (next() - 0.48) * 0.035;
        close = open * (1 + move);
        // High and low widen the open/close span by up to 1.2% each, so high is never below low.
        const double high = std::max(open, close) * (1 + next() * 0.012);
        const double low = std::min(open, close) * (1 - next() * 0.012);
        // Base 2e7 times 0.6..1.6, raised further on big moves: a 1% move adds 20%.
        const long volume = std::lround(2.0e7 * (0.6 + next()) * (1 + std::fabs(move) * 20));
        text += date.toString("yyyy-MM-dd").toStdString() + ',' + QString::number(open, 'f', 2).toStdString() + ',' +
                QString::number(high, 'f', 2).toStdString() + ',' + QString::number(low, 'f', 2).toStdString() + ',' +
                QString::number(close, 'f', 2).toStdString() + ',' + QString::number(close, 'f', 2).toStdString() +
                ',' + std::to_string(volume) + "\r\n";
        date = date.addDays(1);
    }
    return text;
}

// Writes the generated funds with the program's writer, one file per fund.
bool WriteFunds(const tv::Settings& settings) {
    std::string standard;
    for (const auto& fund : kGenerated) standard += StandardFund(fund);
    tv::DownloadRequest request;
    request.source = tv::kTiingoSource;
    request.bList = true;
    // The request window 2023-01-01..2024-12-31 encloses the 320 weekdays generated from
    // 2023-01-02.
    request.lStartDate = tv::DateSerial(2023, 1, 1);
    request.lEndDate = tv::DateSerial(2024, 12, 31);
    tv::SilentUserInterface ui;
    tv::NullErrorSink errors;
    tv::OutputText output;
    if (!tv::ConvertToOutput(standard, tv::ConvertContext{settings, request, ui, errors, nullptr}, output))
        return false;
    const auto pieces = tv::SplitOutputPieceViews(output.text, settings);
    return tv::WriteOneFilePerStock(
        pieces, output.strNameList, output.strCodeList,
        tv::OutputFilesContext{settings, request, ui, errors, nullptr, "Dow Jones", "2024-03-08"});
}

// The path storageFolder + code + ".csv" holds only because the test turns off the name and date
// parts of file names. If the file is unreadable or holds other than one fund, the entry keeps no
// quote facts.
tv::FundReport WrittenFund(const GeneratedFund& generated, const tv::Settings& settings) {
    tv::FundReport fund;
    fund.code = generated.code;
    fund.name = generated.name;
    fund.result = tv::FundResult::Written;
    fund.file = settings.storageFolder + generated.code + ".csv";
    std::string text;
    tv::NullErrorSink errors;
    if (tv::ReadFileFromDisk(fund.file, text, errors)) {
        const auto read = tv::ReadOutputFile(text, settings);
        if (read.funds.size() == 1) tv::AddQuoteFacts(fund, read.funds.front().lines);
    }
    return fund;
}

// The written funds come first, so row i matches kGenerated[i]. A service error and a no-data fund
// are added after them.
tv::RunReport MakeRun(const tv::Settings& settings) {
    tv::RunReport report;
    report.source = "Tiingo";
    report.started = "2024-03-08 23:30:04";
    report.usage = "Tiingo: 7 of 50 requests this hour";
    for (const auto& generated : kGenerated) report.funds.push_back(WrittenFund(generated, settings));
    tv::FundReport missing;
    missing.code = "SHELL.AS";
    missing.name = "Shell plc";
    missing.result = tv::FundResult::ServiceError;
    missing.reason = "HTTP 404: the service does not know this code.";
    report.funds.push_back(missing);
    tv::FundReport quiet;
    quiet.code = "BRK.A";
    quiet.name = "Berkshire Hathaway";
    quiet.result = tv::FundResult::NoData;
    report.funds.push_back(quiet);
    return report;
}

}  // namespace

class RealisticRunTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowsShowWhatTheWriterWrote() {
        tv::gui::SetInterfaceLanguage("English");
        tv::gui::MessageHooks() = {};
        tv::gui::MessageHooks().active = true;
        tv::test::ScratchDir dir;
        tv::Settings settings;
        settings.storageFolder = dir.folder();
        settings.bNameFN = false;
        settings.bDateFN = false;
        settings.bOverWriteFiles = true;
        settings.bAscendingDates = true;
        // Overwriting lets the write succeed whatever the folder holds; ascending dates put day 0
        // first.
        QVERIFY(WriteFunds(settings));

        const tv::RunReport run = MakeRun(settings);
        for (std::size_t i = 0; i < std::size(kGenerated); ++i) {
            // Every generated day survives writing and reading, and the first is 2023-01-02 for
            // all three funds.
            QCOMPARE(run.funds[i].lines, std::size_t(kGenerated[i].days));
            QCOMPARE(run.funds[i].firstDate, std::string("2023-01-02"));
        }
        // The halved close and the quiet weeks are found, the calm fund is clean.
        QVERIFY(run.funds[0].warnings.empty());
        QCOMPARE(run.funds[1].warnings.size(), std::size_t{1});
        QCOMPARE(run.funds[1].warnings[0].problem, tv::QuoteProblem::PossibleSplit);
        QCOMPARE(run.funds[2].warnings.size(), std::size_t{1});
        QCOMPARE(run.funds[2].warnings[0].problem, tv::QuoteProblem::Gap);

        auto* report = new tv::gui::RunReportWindow(run, settings);
        // The unique_ptr owns the report window and deletes it at the end of the test.
        std::unique_ptr<QWidget> owner(report);
        report->show();
        QVERIFY(QTest::qWaitForWindowExposed(report));
        // Row 1 is NVDA, the fund with the halved close.
        auto* chart = report->OpenChartOfRow(1);
        QVERIFY(chart);
        QCOMPARE(chart->Chart()->Candles()->count(), kGenerated[1].days);
        QVERIFY(chart->windowTitle().contains("NVIDIA Corp"));
        QCOMPARE(chart->Chart()->WarningMarks()->count(), 1);
        // The mark's x is the quote index; its date must equal the split warning's date in the run
        // report.
        const int marked = static_cast<int>(chart->Chart()->WarningMarks()->points().front().x());
        QCOMPARE(chart->Data().quotes[static_cast<std::size_t>(marked)].date.toStdString(),
                 run.funds[1].warnings[0].date);

        const QString pictures = qEnvironmentVariable("TALLYVANE_SCREENSHOT_DIR");
        // Without the environment variable the test ends here and saves no pictures.
        if (pictures.isEmpty()) return;
        chart->resize(1000, 640);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        // Zoom to the last months and point at the marked candle.
        for (int i = 0; i < 5; ++i) QTest::keyClick(chart->Chart(), Qt::Key_Plus);
        for (int i = 0; i < 10; ++i) QTest::keyClick(chart->Chart(), Qt::Key_Right);
        const auto& q = chart->Data().quotes[static_cast<std::size_t>(marked)];
        for (const auto& [language, suffix] : {std::pair{"English", ""}, std::pair{"Nederlands", "-nl"}}) {
            tv::gui::SetInterfaceLanguage(language);
            const QPointF at = chart->Chart()->chart()->mapToPosition(QPointF(marked, (q.low + q.high) / 2),
                                                                      chart->Chart()->Candles());
            // A mouse move event is sent straight to the viewport at the candle's position, so the
            // quote label shows that day in each language.
            QMouseEvent move(QEvent::MouseMove, at, chart->Chart()->viewport()->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(chart->Chart()->viewport(), &move);
            QCoreApplication::processEvents();  // the layouts take the new captions' sizes
            QVERIFY(report->grab().save(pictures + "/report" + suffix + ".png"));
            QVERIFY(chart->grab().save(pictures + "/chart" + suffix + ".png"));
        }
        // Restores English so later tests see the default texts.
        tv::gui::SetInterfaceLanguage("English");
    }
};

QTEST_MAIN(RealisticRunTest)
#include "RealisticRunTest.moc"
