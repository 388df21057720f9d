// The chart of one fund, read back from the file the run wrote.
#include <QtTest>

#include <QAccessible>

#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QLabel>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableView>

#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/report/ChartWindow.h"
#include "gui/report/QuoteChartView.h"
#include "support/ScratchDir.h"

using tv::gui::ChartWindow;
using tv::gui::QuoteChartView;

namespace {

// Six trading days of AAPL. 03/06 has its high below its low; on 03/11 the
// close jumps by half, a possible split.
struct Day {
    // The default layout writes each day with this date, the comma layout with euDate. Both are
    // built from the same row, so one set of expected prices serves both.
    const char* usDate;  // MM/DD/YY, the default output date format
    const char* euDate;  // DD.MM.YYYY
    const char* open;
    const char* high;
    const char* low;
    const char* close;
    const char* volume;
};
// Listed oldest first. Index 2 (03/06) and index 5 (03/11) are the two days expected to warn; they
// match kWarnedDates and table rows 2 and 5.
const Day kDays[] = {
    {"03/04/24", "04.03.2024", "170.00", "173.50", "168.25", "172.10", "55123000"},
    {"03/05/24", "05.03.2024", "172.10", "174.00", "170.50", "173.45", "48000000"},
    {"03/06/24", "06.03.2024", "173.45", "170.00", "175.00", "171.00", "51000000"},
    {"03/07/24", "07.03.2024", "171.00", "172.80", "169.90", "170.30", "47000000"},
    {"03/08/24", "08.03.2024", "170.30", "171.00", "168.00", "169.10", "45000000"},
    {"03/11/24", "11.03.2024", "253.00", "256.00", "250.00", "254.00", "90000000"},
};
// The dates are ISO yyyy-MM-dd whatever the file's date format. The order matters: the marks are
// compared in the order the scatter series holds them.
const QStringList kWarnedDates = {"2024-03-06", "2024-03-11"};

// Pairs a Settings value with the file text those settings describe. The label is only passed to
// QVERIFY2 as the failure message.
struct Layout {
    const char* label;
    tv::Settings settings;
    std::string text;  // the file as written in this layout
};

std::vector<Layout> Layouts() {
    std::vector<Layout> layouts;
    {
        // Default Settings: the reader is expected to take
        // "AAPL,D,date,open,high,low,close,volume" lines without any configuration.
        Layout plain{"default layout", {}, {}};
        for (const Day& d : kDays)
            plain.text += std::string("AAPL,D,") + d.usDate + ',' + d.open + ',' + d.high + ',' + d.low + ',' +
                          d.close + ',' + d.volume + "\r\n";
        layouts.push_back(plain);
    }
    {
        // Decimal comma, ";" between fields, a header, newest first, and the
        // code written without its extension.
        Layout comma{"decimal comma with header", {}, "Code;Date;Close;Open;High;Low;Volume\r\n"};
        // Each field name is followed by a number equal to its position in the lines written
        // below, so Close sits at column 2, ahead of Open.
        comma.settings.strOutputFormat = "Code,0,Date,1,Close,2,Open,3,High,4,Low,5,Volume,6,";
        comma.settings.strOutputDateFormat = "DD.MM.YYYY";
        comma.settings.strDelimiter = ";";
        // Together with comma_, the prices hold decimal commas. The first candle's checks (170.00,
        // 173.50 ...) prove "172,10" is read back as 172.10.
        comma.settings.bDecimalDot = false;
        comma.settings.bAddHeader = true;
        comma.settings.strHeaderText = "Code;Date;Close;Open;High;Low;Volume";
        // Applied only to the price fields, never to the whole line, because euDate uses dots as
        // its separators and would be corrupted.
        auto comma_ = [](std::string s) {
            for (char& c : s)
                if (c == '.') c = ',';
            return s;
        };
        // Reverse iteration writes the newest day first. The test still expects the first candle
        // to be 03/04, so the reader must reorder.
        for (auto d = std::rbegin(kDays); d != std::rend(kDays); ++d)
            comma.text += std::string("AAPL;") + d->euDate + ';' + comma_(d->close) + ';' + comma_(d->open) + ';' +
                          comma_(d->high) + ';' + comma_(d->low) + ';' + d->volume + "\r\n";
        layouts.push_back(comma);
    }
    return layouts;
}

// A fund of `count` quotes on consecutive weekdays from 2023-01-02.
std::string LongFund(int count) {
    std::string text;
    // 2023-01-02 is a Monday. The loop skips days 6 and 7 (Saturday, Sunday), so quotes fall on
    // consecutive weekdays only.
    QDate date(2023, 1, 2);
    for (int i = 0; i < count; ++i) {
        while (date.dayOfWeek() > 5) date = date.addDays(1);
        // The close cycles 100..116 every 17 quotes. Open is close-0.5, high close+1 and low
        // close-1, so high is always above low. For example, i=20 gives close 103, open 102.50,
        // high 104.00, low 102.00.
        const double close = 100 + (i % 17);
        text += "MSFT,D," + date.toString("MM/dd/yy").toStdString() + ',' +
                QString::number(close - 0.5, 'f', 2).toStdString() + ',' +
                QString::number(close + 1, 'f', 2).toStdString() + ',' +
                QString::number(close - 1, 'f', 2).toStdString() + ',' + QString::number(close, 'f', 2).toStdString() +
                ",1000000\r\n";
        // Advances past the written day; the while loop above then skips any weekend.
        date = date.addDays(1);
    }
    return text;
}

// Joins the scratch folder with a file name and converts the filesystem path to a QString for
// OpenForFile.
QString InFolder(const tv::test::ScratchDir& dir, const char* name) {
    return QString::fromStdString((dir.path() / name).string());
}

// Collects the titles of visible ChartWindows. A failed open is expected to leave this list empty.
QStringList TopLevelCharts() {
    QStringList titles;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* chart = qobject_cast<ChartWindow*>(widget); chart != nullptr && !chart->isHidden())
            titles << chart->windowTitle();
    return titles;
}

}  // namespace

class ChartWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. English makes the phrases checked in messages and labels match.
    // Resetting the hooks empties shown, so every check of shown sees only this test's messages.
    void init() {
        tv::gui::SetInterfaceLanguage("English");
        tv::gui::MessageHooks() = {};
        tv::gui::MessageHooks().active = true;
    }
    // Deletes any ChartWindow still top-level, such as one returned through the raw pointer in
    // tellsWhyNothingCanBeShown. Otherwise it would leak into a later test's TopLevelCharts.
    void cleanup() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<ChartWindow*>(widget) != nullptr) delete widget;
    }

    // Each layout gets its own ScratchDir, so the two AAPL.csv files never meet.
    void showsEveryQuoteOfTheFileWithItsWarningsMarked() {
        for (const Layout& layout : Layouts()) {
            const QByteArray label(layout.label);
            tv::test::ScratchDir dir;
            tv::test::WriteAll(dir.path() / "AAPL.csv", layout.text);

            // Both layouts write the code as "AAPL", so asking for "AAPL.US" needs the reader to
            // match the code without its extension.
            std::unique_ptr<ChartWindow> window(
                ChartWindow::OpenForFile(InFolder(dir, "AAPL.csv"), layout.settings, "AAPL.US", nullptr));
            QVERIFY2(window != nullptr, label);
            // The file holds two bad days, yet no message window may appear; the warnings belong
            // only in the chart and the table.
            QVERIFY2(tv::gui::MessageHooks().shown.empty(), label);

            // Oldest first, whatever order the file holds, with the prices of
            // their own columns.
            QCandlestickSeries* candles = window->Chart()->Candles();
            // Six candles: the day with its high below its low is still drawn, not dropped.
            QCOMPARE(candles->count(), 6);
            const QList<QCandlestickSet*> sets = candles->sets();
            QCOMPARE(sets.first()->open(), 170.00);
            QCOMPARE(sets.first()->high(), 173.50);
            QCOMPARE(sets.first()->low(), 168.25);
            QCOMPARE(sets.first()->close(), 172.10);
            QCOMPARE(sets.last()->close(), 254.00);

            // One mark above each warned date's candle.
            const QList<QPointF> marks = window->Chart()->WarningMarks()->points();
            QStringList markedDates;
            for (const QPointF& mark : marks) {
                // A mark's x is the quote index, the same x the candles use. The cast from double
                // picks the quote the mark belongs to.
                const auto& quote = window->Data().quotes[static_cast<std::size_t>(mark.x())];
                markedDates << quote.date;
                QVERIFY2(mark.y() > quote.high, label);
            }
            QCOMPARE(markedDates, kWarnedDates);

            // The table tells the same: every quote, warnings on their dates.
            auto* table = window->findChild<QTableView*>("tblQuotes");
            QVERIFY(table);
            QCOMPARE(table->model()->rowCount(), 6);
            QCOMPARE(table->model()->index(2, 0).data().toString(), QString("2024-03-06"));
            QVERIFY2(table->model()->index(2, 6).data().toString().contains("high below low"), label);
            QCOMPARE(table->model()->index(1, 6).data().toString(), QString());
            QVERIFY2(table->model()->index(5, 6).data().toString().contains("possible split"), label);
        }
    }

    // Dow.csv holds the six AAPL lines followed by 12 MSFT lines; only the MSFT ones may become
    // candles.
    void findsItsFundInAFileOfTheWholeList() {
        tv::test::ScratchDir dir;
        tv::test::WriteAll(dir.path() / "Dow.csv", Layouts()[0].text + LongFund(12));
        std::unique_ptr<ChartWindow> window(
            ChartWindow::OpenForFile(InFolder(dir, "Dow.csv"), tv::Settings{}, "MSFT", nullptr));
        QVERIFY(window);
        QCOMPARE(window->Chart()->Candles()->count(), 12);
        QVERIFY(window->windowTitle().contains("MSFT"));
        // Announced as a window with its title.
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(window.get());
        QCOMPARE(announced->role(), QAccessible::Window);
        QCOMPARE(announced->text(QAccessible::Name), window->windowTitle());
    }

    // Every row must fail to open with exactly one message. An empty outputFormat keeps the
    // default. "no close column" gives a format without a Close field, "fund not in the file" asks
    // AAPL.csv for IBM, and junk.csv holds a single HTML line.
    void tellsWhyNothingCanBeShown_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("outputFormat");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file missing") << "gone.csv"
                                      << ""
                                      << "AAPL"
                                      << "cannot be read";
        QTest::newRow("no close column") << "AAPL.csv"
                                         << "Code,0,Date,1,Open,2,"
                                         << "AAPL"
                                         << "no close column";
        QTest::newRow("fund not in the file") << "AAPL.csv"
                                              << ""
                                              << "IBM"
                                              << "no readable quotes of IBM";
        QTest::newRow("nothing but text") << "junk.csv"
                                          << ""
                                          << "AAPL"
                                          << "no readable quotes of AAPL";
    }
    void tellsWhyNothingCanBeShown() {
        QFETCH(QString, fileName);
        QFETCH(QString, outputFormat);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        tv::test::ScratchDir dir;
        // Both files are written in every row, so only the chosen name, format and code decide the
        // outcome; "gone.csv" is never written.
        tv::test::WriteAll(dir.path() / "AAPL.csv", Layouts()[0].text);
        tv::test::WriteAll(dir.path() / "junk.csv", "<html>Too many requests</html>\r\n");
        tv::Settings settings;
        if (!outputFormat.isEmpty()) settings.strOutputFormat = outputFormat.toStdString();
        const QString file = InFolder(dir, fileName.toUtf8().constData());

        // Kept as a raw pointer since null is expected; a non-null window is removed by cleanup.
        ChartWindow* window = ChartWindow::OpenForFile(file, settings, code, nullptr);
        QVERIFY(window == nullptr);
        QVERIFY(TopLevelCharts().isEmpty());
        QCOMPARE(tv::gui::MessageHooks().shown.size(), std::size_t{1});
        const QString message = tv::gui::MessageHooks().shown.front();
        QVERIFY2(message.contains(expected), qPrintable(message));
        // The message must name the full path of the file, not only the reason.
        QVERIFY2(message.contains(file), qPrintable(message));
    }

    void keysZoomAndMoveTheShownQuotes() {
        tv::test::ScratchDir dir;
        tv::test::WriteAll(dir.path() / "MSFT.csv", LongFund(200));
        std::unique_ptr<ChartWindow> window(
            ChartWindow::OpenForFile(InFolder(dir, "MSFT.csv"), tv::Settings{}, "MSFT", nullptr));
        QVERIFY(window);
        QuoteChartView* chart = window->Chart();
        auto* table = window->findChild<QTableView*>("tblQuotes");
        QCOMPARE(chart->FirstShown(), 0);
        // All 200 quotes are shown at first, and the table lists exactly the shown range.
        QCOMPARE(chart->LastShown(), 199);
        QCOMPARE(table->model()->rowCount(), 200);

        QTest::keyClick(chart, Qt::Key_Plus);
        QTest::keyClick(chart, Qt::Key_Plus);
        const int first = chart->FirstShown(), last = chart->LastShown();
        QVERIFY(first > 0 && last < 199);
        // The table follows the zoom: after two steps in, its rows are first..last inclusive,
        // starting with the first shown quote.
        QCOMPARE(table->model()->rowCount(), last - first + 1);
        QCOMPARE(table->model()->index(0, 0).data().toString(), window->Data().quotes[first].date);

        // Left moves toward older quotes while keeping the zoom width.
        QTest::keyClick(chart, Qt::Key_Left);
        QVERIFY(chart->FirstShown() < first);
        // The same width, give or take the candle cut at an edge.
        QVERIFY(qAbs((chart->LastShown() - chart->FirstShown()) - (last - first)) <= 1);

        // Moving never leaves the quotes: far to the past stops at the first.
        for (int i = 0; i < 30; ++i) QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->FirstShown(), 0);

        QTest::keyClick(chart, Qt::Key_Minus);
        QVERIFY(chart->LastShown() - chart->FirstShown() > last - first);
        // Home restores the full range 0..199 whatever the zoom.
        QTest::keyClick(chart, Qt::Key_Home);
        QCOMPARE(chart->FirstShown(), 0);
        QCOMPARE(chart->LastShown(), 199);

        // Zooming in stops at a handful of candles.
        for (int i = 0; i < 40; ++i) QTest::keyClick(chart, Qt::Key_Plus);
        QVERIFY(chart->LastShown() - chart->FirstShown() >= 3);
    }

    void everyLengthOfHistoryOpensAndMoves_data() {
        QTest::addColumn<int>("quotes");
        // Includes a single quote and two quotes, where a zoom or move range can collapse, as well
        // as long histories.
        for (int count : {1, 2, 5, 6, 199, 320, 1000}) QTest::newRow(qPrintable(QString::number(count))) << count;
    }
    void everyLengthOfHistoryOpensAndMoves() {
        QFETCH(int, quotes);
        tv::test::ScratchDir dir;
        tv::test::WriteAll(dir.path() / "MSFT.csv", LongFund(quotes));
        std::unique_ptr<ChartWindow> window(
            ChartWindow::OpenForFile(InFolder(dir, "MSFT.csv"), tv::Settings{}, "MSFT", nullptr));
        QVERIFY(window);
        QuoteChartView* chart = window->Chart();
        // The sequence ends with Home, so the full-range check after the loop is exact.
        for (const auto key : {Qt::Key_Home, Qt::Key_Plus, Qt::Key_Right, Qt::Key_Right, Qt::Key_Minus, Qt::Key_Left,
                               Qt::Key_Minus, Qt::Key_Home}) {
            QTest::keyClick(chart, key);
            // After every key the range stays inside 0..quotes-1 and never inverts.
            QVERIFY(chart->FirstShown() >= 0);
            QVERIFY(chart->LastShown() <= quotes - 1);
            QVERIFY(chart->FirstShown() <= chart->LastShown());
        }
        QCOMPARE(chart->FirstShown(), 0);
        QCOMPARE(chart->LastShown(), quotes - 1);
        QCOMPARE(chart->Candles()->count(), quotes);
    }

    void thePointerShowsTheQuoteUnderIt() {
        tv::test::ScratchDir dir;
        tv::test::WriteAll(dir.path() / "AAPL.csv", Layouts()[0].text);
        std::unique_ptr<ChartWindow> window(
            ChartWindow::OpenForFile(InFolder(dir, "AAPL.csv"), tv::Settings{}, "AAPL", nullptr));
        QVERIFY(window);
        // The window must be exposed before chart geometry and mouse moves mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QuoteChartView* chart = window->Chart();
        auto* quote = window->findChild<QLabel*>("lblQuote");
        QVERIFY(quote);

        for (int index : {0, 2, 5}) {
            const auto& q = window->Data().quotes[static_cast<std::size_t>(index)];
            // Aims at the middle of candle index between its low and high, in the candle series'
            // coordinates.
            const QPointF at = chart->chart()->mapToPosition(QPointF(index, (q.low + q.high) / 2), chart->Candles());
            QTest::mouseMove(chart->viewport(), at.toPoint());
            QVERIFY2(quote->text().startsWith(q.date), qPrintable(quote->text()));
            QVERIFY(quote->text().contains("close " + q.closeText));
            // Only index 2 (03/06) carries the high-below-low warning in the label.
            QCOMPARE(quote->text().contains("high below low"), index == 2);
        }
    }
};

QTEST_MAIN(ChartWindowTest)
#include "ChartWindowTest.moc"
