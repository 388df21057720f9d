#pragma once
// The funds of a run as a table: code, name, outcome, lines, first and last
// date, number of warnings and the reason. Sorting uses SortRole, so numbers
// sort as numbers; ProblemRole tells the funds a person should look at.

#include <QAbstractTableModel>

#include "report/RunReport.h"

namespace tv::gui {

class RunReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Code, Name, Outcome, Lines, FirstDate, LastDate, Warnings, Reason, ColumnCount };
    enum Role { SortRole = Qt::UserRole + 1, ProblemRole };

    explicit RunReportModel(RunReport report, QObject* parent = nullptr);

    const RunReport& Report() const { return report_; }
    const FundReport& Fund(int row) const { return report_.funds[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The texts follow the interface language.
    void Relabel();

private:
    RunReport report_;
};

// The outcome of a fund in the interface language.
QString OutcomeText(FundResult result);

// A fund that did not arrive, or arrived with warnings.
bool IsProblem(const FundReport& fund);

}  // namespace tv::gui
