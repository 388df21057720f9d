/*
 * Turns a run's report into the table the report window shows: each fund is one row and each
 * column picks one field of its FundReport. The same text serves display, sorting and screen
 * readers, except that Lines and Warnings give SortRole a plain number, so a proxy sorts 12 after
 * 9 and not before it. ProblemRole carries IsProblem for the filter. Texts are fetched from
 * OwnTextQ each time they are asked for, so Relabel only has to tell views that the headers and
 * every cell changed.
 */
#include "gui/report/RunReportModel.h"

#include <QBrush>
#include <QColor>

#include "gui/common/UiTexts.h"

namespace tv::gui {
namespace {

// Builds one line per warning, "date: problem" in the interface language, in the order the report
// holds them.
QString WarningsTip(const FundReport& fund) {
    QStringList lines;
    for (const auto& warning : fund.warnings)
        lines << QString::fromStdString(warning.date) + QStringLiteral(": ") +
                     QString::fromStdString(ProblemText(warning.problem, InterfaceLanguage()));
    constexpr int kShown = 20;  // a tool tip longer than the screen helps nobody
    // Example: 25 warnings keep the first 20 lines and add one more line given 5, the count left
    // out.
    if (lines.size() > kShown) {
        const auto more = lines.size() - kShown;
        lines = lines.mid(0, kShown);
        lines << OwnTextQ("Report.MoreWarnings").arg(more);
    }
    return lines.join(u'\n');
}

}  // namespace

// Each FundResult has its own text id; the switch has no default, so the compiler can flag a new
// enumerator left unhandled.
QString OutcomeText(FundResult result) {
    switch (result) {
        case FundResult::Written:
            return OwnTextQ("Report.OutcomeWritten");
        case FundResult::NoData:
            return OwnTextQ("Report.OutcomeNoData");
        case FundResult::ServiceError:
            return OwnTextQ("Report.OutcomeServiceError");
        case FundResult::Refused:
            return OwnTextQ("Report.OutcomeRefused");
        case FundResult::NotRequested:
            return OwnTextQ("Report.OutcomeNotRequested");
        case FundResult::Stopped:
            return OwnTextQ("Report.OutcomeStopped");
        case FundResult::NotWritten:
            return OwnTextQ("Report.OutcomeNotWritten");
    }
    // Reached only for a value outside the listed enumerators, which then shows as an empty cell.
    return {};
}

// Only a fund that was Written and has no warnings is not a problem; Written with one warning
// still counts as one.
bool IsProblem(const FundReport& fund) { return fund.result != FundResult::Written || !fund.warnings.empty(); }

RunReportModel::RunReportModel(RunReport report, QObject* parent)
    : QAbstractTableModel(parent), report_(std::move(report)) {}

int RunReportModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gets no rows, which keeps the model a flat table.
    return parent.isValid() ? 0 : static_cast<int>(report_.funds.size());
}

int RunReportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RunReportModel::data(const QModelIndex& index, int role) const {
    // Rows past the end of the funds answer nothing.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FundReport& fund = Fund(index.row());
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    // Answered for every column, so the filter can ask column 0 alone.
    if (role == ProblemRole) return IsProblem(fund);
    if (role == Qt::DisplayRole || role == SortRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
            case Code:
                return text(fund.code);
            case Name:
                return text(fund.name);
            case Outcome:
                return OutcomeText(fund.result);
            case Lines:
                // The count as a number for sorting and as a string for display and screen
                // readers.
                return role == SortRole ? QVariant(static_cast<qulonglong>(fund.lines))
                                        : QVariant(QString::number(fund.lines));
            case FirstDate:
                return text(fund.firstDate);
            case LastDate:
                return text(fund.lastDate);
            case Warnings:
                return role == SortRole ? QVariant(static_cast<qulonglong>(fund.warnings.size()))
                                        : QVariant(QString::number(fund.warnings.size()));
            case Reason:
                return text(fund.reason);
        }
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Lines || index.column() == Warnings))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) {
        // Tool tips appear only where there is something more to read.
        if (index.column() == Warnings && !fund.warnings.empty()) return WarningsTip(fund);
        if (index.column() == Reason && !fund.reason.empty()) return text(fund.reason);
    }
    if (role == Qt::ForegroundRole && index.column() == Outcome) {
        // An empty variant keeps the view's normal colour for funds that arrived.
        if (fund.result == FundResult::Written) return QVariant();
        return QBrush(QColor(170, 30, 30));
    }
    if (role == Qt::ForegroundRole && index.column() == Warnings && !fund.warnings.empty())
        return QBrush(QColor(160, 90, 0));
    return {};
}

QVariant RunReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    // The ids must stay in the order of Column, since the section number indexes them directly.
    static const char* const ids[ColumnCount] = {
        "Report.ColumnCode",      "Report.ColumnName",     "Report.ColumnOutcome",  "Report.ColumnLines",
        "Report.ColumnFirstDate", "Report.ColumnLastDate", "Report.ColumnWarnings", "Report.ColumnReason"};
    return section >= 0 && section < ColumnCount ? OwnTextQ(ids[section]) : QVariant();
}

void RunReportModel::Relabel() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Covers every cell so all texts are fetched again; skipped when empty, where index(-1, ...)
    // would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

}  // namespace tv::gui
