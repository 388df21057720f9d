/*
 * Shows the report of a run in a window of its own: labels with the summary, a table of the funds
 * and buttons for the chart, the storage folder, retrying and closing. The table reads the model
 * through ProblemFilter, so a row taken from the table is a row of the proxy and has to be mapped
 * to the source before Fund is read, as OpenChartOfRow does. The constructor builds and connects
 * the widgets and then calls Relabel, which sets every text and runs again whenever the interface
 * language changes. The list of funds to retry is worked out once from the report and emitted
 * unchanged each time the button is pressed.
 */
#include "gui/report/RunReportWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/common/AccessibleRoles.h"
#include "gui/common/DesktopOpening.h"
#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "gui/report/ChartWindow.h"
#include "app/ResumeFile.h"
#include "gui/report/RunReportModel.h"

namespace tv::gui {
namespace {

// Sorts by the model's sort values and, when asked, keeps only the funds
// that did not arrive or arrived with warnings.
class ProblemFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Unchanged requests do nothing; otherwise invalidateRowsFilter makes the proxy run
    // filterAcceptsRow over every source row again.
    void SetOnlyProblems(bool only) {
        if (only == onlyProblems_) return;
        onlyProblems_ = only;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!onlyProblems_) return true;
        // Column 0 is enough because the model answers ProblemRole the same way in every column.
        return sourceModel()->index(row, 0, parent).data(RunReportModel::ProblemRole).toBool();
    }

private:
    bool onlyProblems_ = false;
};

QPushButton* Button(const char* objectName, QWidget* parent) {
    // Only the object name is set here; Relabel gives the button its caption and accessible name.
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    return button;
}

}  // namespace

// One function-local static shared by every report window; the default calls DesktopOpener afresh
// on each use, and a replacement stays in place for all windows until set back.
std::function<bool(const QUrl&)>& RunReportWindow::FolderOpener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return DesktopOpener()(url); };
    return opener;
}

RunReportWindow::RunReportWindow(RunReport report, Settings settings, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(std::move(settings)) {
    setObjectName("frmRunReport");
    AnnounceAsWindow(this);
    // Closing by the button or Escape destroys the window and, through parenting, the model, proxy
    // and widgets below.
    setAttribute(Qt::WA_DeleteOnClose);

    model_ = new RunReportModel(std::move(report), this);
    shown_ = new ProblemFilter(this);
    shown_->setSourceModel(model_);
    // Sorting by SortRole makes Lines and Warnings sort numerically; case-insensitivity matters
    // only for the text columns.
    shown_->setSortRole(RunReportModel::SortRole);
    shown_->setSortCaseSensitivity(Qt::CaseInsensitive);

    summary_ = new QLabel(this);
    summary_->setObjectName("lblSummary");
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    QFont bold = summary_->font();
    bold.setBold(true);
    summary_->setFont(bold);
    runInfo_ = new QLabel(this);
    runInfo_->setObjectName("lblRunInfo");
    runInfo_->setTextFormat(Qt::PlainText);
    runInfo_->setWordWrap(true);
    notes_ = new QLabel(this);
    notes_->setObjectName("lblNotes");
    notes_->setTextFormat(Qt::PlainText);
    notes_->setWordWrap(true);
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Set once here: Relabel changes the notes' text but never their visibility.
    notes_->setVisible(!model_->Report().notes.empty());
    onlyProblems_ = new QCheckBox(this);
    onlyProblems_->setObjectName("chkOnlyProblems");

    table_ = new QTableView(this);
    table_->setObjectName("tblFunds");
    table_->setModel(shown_);
    table_->setSortingEnabled(true);
    // Tab leaves the table for the buttons; the arrows move within it.
    table_->setTabKeyNavigation(false);
    table_->sortByColumn(-1, Qt::AscendingOrder);  // list order until a header is clicked
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Row height is the font's line height plus 8 pixels of room.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    showChart_ = Button("cmdShowChart", this);
    openFolder_ = Button("cmdOpenFolder", this);
    retry_ = Button("cmdRetryFailed", this);
    // Worked out once; with nothing to retry the button stays disabled and its tip says so.
    retryFunds_ = FundsToRetry(model_->Report());
    retry_->setEnabled(!retryFunds_.empty());
    close_ = Button("cmdClose", this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showChart_);
    buttons->addWidget(openFolder_);
    buttons->addWidget(retry_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(runInfo_);
    layout->addWidget(notes_);
    layout->addWidget(onlyProblems_);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);

    connect(onlyProblems_, &QCheckBox::toggled, this, &RunReportWindow::ApplyFilter);
    // activated gives a row of the proxy, which OpenChartOfRow maps to the source.
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) { OpenChartOfRow(index.row()); });
    connect(showChart_, &QPushButton::clicked, this, [this] { OpenChartOfRow(CurrentRow()); });
    connect(openFolder_, &QPushButton::clicked, this, &RunReportWindow::OpenStorageFolder);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(retry_, &QPushButton::clicked, this, [this] { emit retryRequested(retryFunds_); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(&LanguageNotifier::Instance(), &LanguageNotifier::languageChanged, this, &RunReportWindow::Relabel);

    setTabOrder(onlyProblems_, table_);
    setTabOrder(table_, showChart_);
    setTabOrder(showChart_, openFolder_);
    setTabOrder(openFolder_, retry_);
    setTabOrder(retry_, close_);
    // Texts are set before the first row is selected and the window sized, so columns are fitted
    // to real captions.
    Relabel();
    if (shown_->rowCount() > 0) table_->selectRow(0);
    table_->setFocus();
    resize(1000, 460);
}

// Sets each text anew instead of appending, so it can run any number of times, once per change of
// language.
void RunReportWindow::Relabel() {
    setWindowTitle(OwnTextQ("Report.WindowTitle"));
    const RunReport& report = model_->Report();
    summary_->setText(QString::fromStdString(RunReportSummary(report, InterfaceLanguage())));
    QString info =
        OwnTextQ("Report.RunInfo").arg(QString::fromStdString(report.source), QString::fromStdString(report.started));
    // The usage joins the run information behind a bullet only when the report has one.
    if (!report.usage.empty()) info += QStringLiteral("  \u2022  ") + QString::fromStdString(report.usage);
    if (report.stopped) info += u'\n' + OwnTextQ("Report.StoppedEarly");
    runInfo_->setText(info);
    onlyProblems_->setText(OwnTextQ("Report.OnlyProblems"));
    onlyProblems_->setAccessibleName(WithoutMnemonic(onlyProblems_->text()));
    QStringList notes;
    for (const auto& note : report.notes) notes << QString::fromStdString(note);
    // Notes go one per line after their title.
    notes_->setText(OwnTextQ("Report.NotesTitle") + QStringLiteral(": ") + notes.join(u'\n'));
    notes_->setAccessibleName(OwnTextQ("Report.NotesTitle"));
    const std::pair<QPushButton*, const char*> captions[] = {{showChart_, "Report.ShowChart"},
                                                             {openFolder_, "Report.OpenFolder"},
                                                             {retry_, "Report.RetryButton"},
                                                             {close_, "Report.Close"}};
    for (const auto& [button, id] : captions) {
        button->setText(OwnTextQ(id));
        button->setAccessibleName(WithoutMnemonic(button->text()));
    }
    const QString retryTip = retryFunds_.empty()
                                 ? OwnTextQ("Report.RetryNone")
                                 : OwnTextQ("Report.RetryTip").arg(static_cast<qulonglong>(retryFunds_.size()));
    retry_->setToolTip(retryTip);
    retry_->setAccessibleDescription(retryTip);
    table_->setAccessibleName(OwnTextQ("Report.TableName"));
    // Depends on the summary having been set a few lines above.
    table_->setAccessibleDescription(summary_->text());
    // Headers and cells of the model are refreshed before the columns are fitted to them below.
    model_->Relabel();
    // The other language has other widths; the reason takes what is left.
    for (int column = 0; column < RunReportModel::Reason; ++column) table_->resizeColumnToContents(column);
}

void RunReportWindow::ApplyFilter() {
    static_cast<ProblemFilter*>(shown_)->SetOnlyProblems(onlyProblems_->isChecked());
    // When the filter hid the current row, the first shown row becomes current so the keys keep
    // working.
    if (shown_->rowCount() > 0 && !table_->currentIndex().isValid()) table_->selectRow(0);
}

int RunReportWindow::CurrentRow() const {
    const QModelIndex current = table_->currentIndex();
    // A row of the proxy, or -1 when nothing is current, which OpenChartOfRow turns away.
    return current.isValid() ? current.row() : -1;
}

ChartWindow* RunReportWindow::OpenChartOfRow(int row) {
    // Rows outside the proxy, -1 included, open nothing.
    if (row < 0 || row >= shown_->rowCount()) return nullptr;
    // The proxy row is mapped to the model's row, since sorting and filtering change the order.
    const int fundRow = shown_->mapToSource(shown_->index(row, 0)).row();
    const FundReport& fund = model_->Fund(fundRow);
    const QString code = QString::fromStdString(fund.code);
    // A fund that was not written, or has no file name, gets a message naming its code instead of
    // a chart.
    if (fund.result != FundResult::Written || fund.file.empty()) {
        ShowMessage(this, OwnTextQ("Report.NoFileWritten").arg(code));
        return nullptr;
    }
    auto* chart = ChartWindow::OpenForFile(QString::fromStdString(fund.file), settings_, code, this);
    // Most layouts have no name column; the run knows the name.
    if (chart != nullptr) chart->SetFundName(QString::fromStdString(fund.name));
    return chart;
}

void RunReportWindow::OpenStorageFolder() {
    const QString folder = QDir::cleanPath(QString::fromStdString(settings_.storageFolder));
    // An empty path, a folder that does not exist or an opener that returns false all end in the
    // same message with the path in native separators.
    if (folder.isEmpty() || !QDir(folder).exists() || !FolderOpener()(QUrl::fromLocalFile(folder)))
        ShowMessage(this, OwnTextQ("Report.FolderNotOpened").arg(QDir::toNativeSeparators(folder)));
}

}  // namespace tv::gui
