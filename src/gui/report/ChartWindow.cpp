/*
 * Shows one fund's ChartData as a candle chart and as a table, on two tabs. OpenForFile loads the
 * data and either tells the person why nothing can be shown or creates and shows the window. The
 * constructor builds the widgets and wires the chart's quoteHovered and rangeChanged signals to
 * the quote line and the range label. The same range is also passed to the table model. Relabel
 * rewrites every visible text, both at construction and on each language change, and the chart
 * view and table model are given the window's own data_.
 */
#include "gui/report/ChartWindow.h"

#include <QCandlestickSeries>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/common/AccessibleRoles.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/report/QuoteChartView.h"
#include "gui/report/ShownQuotesModel.h"

namespace tv::gui {
namespace {

// Buttons get no caption here; Relabel sets it, so captions follow the interface language.
QPushButton* Button(const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    return button;
}

// The accessible name is the caption with its mnemonic marker removed.
void Caption(QPushButton* button, const char* id) {
    button->setText(OwnTextQ(id));
    button->setAccessibleName(WithoutMnemonic(button->text()));
}

}  // namespace

ChartWindow* ChartWindow::OpenForFile(const QString& file, const Settings& settings, const QString& code,
                                      QWidget* parent) {
    ChartData data;
    // Each failure shows a message naming the file, and for NoQuotes also the code, then returns
    // null without creating a window.
    switch (LoadChartData(file, settings, code, data)) {
        case ChartLoad::Loaded:
            break;
        case ChartLoad::FileUnreadable:
            ShowMessage(parent, OwnTextQ("Chart.FileUnreadable").arg(file));
            return nullptr;
        case ChartLoad::LayoutUnreadable:
            ShowMessage(parent, OwnTextQ("Chart.LayoutUnreadable").arg(file));
            return nullptr;
        case ChartLoad::NoQuotes:
            ShowMessage(parent, OwnTextQ("Chart.NoQuotes").arg(file, code));
            return nullptr;
    }
    auto* window = new ChartWindow(std::move(data), parent);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

ChartWindow::ChartWindow(ChartData fund, QWidget* parent) : QWidget(parent, Qt::Window), data_(std::move(fund)) {
    setObjectName("frmChart");
    AnnounceAsWindow(this);
    // Closing deletes the window, so a pointer returned by OpenForFile must not be used after the
    // window is closed.
    setAttribute(Qt::WA_DeleteOnClose);

    title_ = new QLabel(this);
    title_->setObjectName("lblFund");
    QFont bigger = title_->font();
    bigger.setBold(true);
    bigger.setPointSizeF(bigger.pointSizeF() * 1.2);
    title_->setFont(bigger);
    range_ = new QLabel(this);
    range_->setObjectName("lblRange");
    zoomIn_ = Button("cmdZoomIn", this);
    zoomOut_ = Button("cmdZoomOut", this);
    showAll_ = Button("cmdShowAll", this);
    close_ = Button("cmdClose", this);

    // The chart view's constructor already sets its range and emits rangeChanged before the
    // connections below exist; the explicit ShowRange at the end makes up for that.
    chart_ = new QuoteChartView(data_, this);
    quote_ = new QLabel(this);
    quote_->setObjectName("lblQuote");
    quote_->setTextFormat(Qt::PlainText);
    quote_->setWordWrap(true);
    // Room for two lines: the quote itself and the line of warnings that ShowQuote may add.
    quote_->setMinimumHeight(quote_->fontMetrics().lineSpacing() * 2);

    shownQuotes_ = new ShownQuotesModel(data_, this);
    table_ = new QTableView(this);
    table_->setObjectName("tblQuotes");
    table_->setModel(shownQuotes_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table; the arrows move within it.
    table_->setTabKeyNavigation(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // Rows are six pixels taller than the font.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);

    auto* chartPage = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(chart_, 1);
    chartLayout->addWidget(quote_);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabViews");
    // The tab texts are set by index in Relabel (0 chart, 1 table), so these two tabs must stay in
    // this order.
    tabs_->addTab(chartPage, QString());
    tabs_->addTab(table_, QString());

    auto* top = new QHBoxLayout;
    top->addWidget(title_, 1);
    top->addWidget(range_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(zoomIn_);
    buttons->addWidget(zoomOut_);
    buttons->addWidget(showAll_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    connect(zoomIn_, &QPushButton::clicked, chart_, &QuoteChartView::ZoomIn);
    connect(zoomOut_, &QPushButton::clicked, chart_, &QuoteChartView::ZoomOut);
    connect(showAll_, &QPushButton::clicked, chart_, &QuoteChartView::ShowAll);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes the window just as the Close button does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(chart_, &QuoteChartView::quoteHovered, this, &ChartWindow::ShowQuote);
    connect(chart_, &QuoteChartView::rangeChanged, this, &ChartWindow::ShowRange);
    connect(&LanguageNotifier::Instance(), &LanguageNotifier::languageChanged, this, &ChartWindow::Relabel);

    setTabOrder(chart_, zoomIn_);
    setTabOrder(zoomIn_, zoomOut_);
    setTabOrder(zoomOut_, showAll_);
    setTabOrder(showAll_, close_);
    chart_->setFocus();
    // Sets the range label and the table's range for the chart's first range.
    ShowRange(chart_->FirstShown(), chart_->LastShown());
    Relabel();
    resize(960, 620);
}

// Only fills a missing name: a name read from the file, or set by an earlier call, is kept, and an
// empty name is ignored.
void ChartWindow::SetFundName(const QString& name) {
    if (!data_.name.isEmpty() || name.isEmpty()) return;
    data_.name = name;
    Relabel();
}

void ChartWindow::Relabel() {
    // "code – name" with an en dash, or the code alone when there is no name.
    const QString fund = data_.name.isEmpty() ? data_.code : data_.code + QStringLiteral(" \u2013 ") + data_.name;
    setWindowTitle(OwnTextQ("Chart.WindowTitle").arg(fund));
    title_->setText(fund);
    Caption(zoomIn_, "Chart.ZoomIn");
    Caption(zoomOut_, "Chart.ZoomOut");
    Caption(showAll_, "Chart.ShowAll");
    Caption(close_, "Chart.Close");
    tabs_->setTabText(0, OwnTextQ("Chart.TabChart"));
    tabs_->setTabText(1, OwnTextQ("Chart.TabTable"));
    table_->setAccessibleName(OwnTextQ("Chart.TableName"));
    quote_->setAccessibleName(OwnTextQ("Chart.QuoteName"));
    chart_->Relabel();
    shownQuotes_->Relabel();
    // The range and quote texts come from translated templates, so they are rebuilt too; hovered_
    // keeps the quote line on the same candle.
    ShowRange(chart_->FirstShown(), chart_->LastShown());
    ShowQuote(hovered_);
}

void ChartWindow::ShowQuote(int index) {
    hovered_ = index;
    // The chart sends -1 when the crosshair hides; that index, or any other outside the quotes,
    // shows the pointer hint instead.
    if (index < 0 || index >= static_cast<int>(data_.quotes.size())) {
        quote_->setText(OwnTextQ("Chart.PointerHint"));
        return;
    }
    const ChartQuote& q = data_.quotes[static_cast<std::size_t>(index)];
    QString text =
        OwnTextQ("Chart.QuoteLine").arg(q.date, q.openText, q.highText, q.lowText, q.closeText, q.volumeText);
    if (!q.problems.empty())
        text +=
            u'\n' + OwnTextQ("Chart.WarningsOn") + u' ' + ProblemsText(q.problems).replace(u'\n', QStringLiteral("; "));
    quote_->setText(text);
}

void ChartWindow::ShowRange(int first, int last) {
    // The table model gets the range even with no quotes; the label is left unchanged then, since
    // it needs the dates of both ends.
    shownQuotes_->SetRange(first, last);
    if (data_.quotes.empty()) return;
    // For first 10 and last 29 of 200 quotes, the label gets the two dates, then 20 shown, then
    // 200 in all.
    range_->setText(
        OwnTextQ("Chart.Range")
            .arg(data_.quotes[static_cast<std::size_t>(first)].date, data_.quotes[static_cast<std::size_t>(last)].date)
            .arg(last - first + 1)
            .arg(data_.quotes.size()));
}

}  // namespace tv::gui
