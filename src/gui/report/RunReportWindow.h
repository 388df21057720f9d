#pragma once
// After a run: which funds arrived, which did not and why, and whether the
// quotes look sound. A table of the funds (sortable, optionally only the
// problems), the run's summary, the chart of a fund on double-click or Enter
// and a button that opens the storage folder. It is not modal.

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "model/Settings.h"
#include "report/RunReport.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QUrl;

namespace tv::gui {

class ChartWindow;
class RunReportModel;

class RunReportWindow : public QWidget {
    Q_OBJECT
public:
    // `settings` are the ones the files were written with.
    RunReportWindow(RunReport report, Settings settings, QWidget* parent = nullptr);

    // How a folder is opened; tests replace it to see the address.
    static std::function<bool(const QUrl&)>& FolderOpener();

    // Opens the chart of the fund in `row` of the table as it is shown
    // (sorted and filtered); null when the fund has no file to show.
    ChartWindow* OpenChartOfRow(int row);

signals:
    // "Fetch the failed funds again": the "code,name" lines of the funds
    // with a service error, not requested or stopped.
    void retryRequested(const std::vector<std::string>& funds);

private:
    void Relabel();
    void OpenStorageFolder();
    void ApplyFilter();
    int CurrentRow() const;

    Settings settings_;
    RunReportModel* model_ = nullptr;
    QSortFilterProxyModel* shown_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* runInfo_ = nullptr;
    QLabel* notes_ = nullptr;  // what the run says once, for all its funds
    QCheckBox* onlyProblems_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* showChart_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QPushButton* retry_ = nullptr;
    std::vector<std::string> retryFunds_;
    QPushButton* close_ = nullptr;
};

}  // namespace tv::gui
