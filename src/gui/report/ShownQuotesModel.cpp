/*
 * Shows a stretch of a fund's quotes as a table: row r is quote first_ + r of the shared
 * ChartData. It starts with all quotes; SetRange narrows the stretch by resetting the model, and
 * Relabel refreshes the header and the only translated column.
 */
#include "gui/report/ShownQuotesModel.h"

#include <algorithm>

#include <QBrush>
#include <QColor>

#include "gui/common/UiTexts.h"

namespace tv::gui {

ShownQuotesModel::ShownQuotesModel(const ChartData& data, QObject* parent)
    : QAbstractTableModel(parent), data_(data), count_(static_cast<int>(data.quotes.size())) {}

void ShownQuotesModel::SetRange(int first, int last) {
    const int size = static_cast<int>(data_.quotes.size());
    // Example with 100 quotes: SetRange(90, 120) keeps first 90 and clamps the count 31 to 10,
    // showing quotes 90 to 99; SetRange(5, 3) gives count 0.
    first = std::clamp(first, 0, size);
    const int count = std::clamp(last - first + 1, 0, size - first);
    // An unchanged range skips the reset, so views keep their selection and scroll position.
    if (first == first_ && count == count_) return;
    beginResetModel();
    first_ = first;
    count_ = count;
    endResetModel();
}

void ShownQuotesModel::Relabel() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Only the Warnings column holds text that depends on the language.
    if (count_ > 0) emit dataChanged(index(0, Warnings), index(count_ - 1, Warnings));
}

int ShownQuotesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int ShownQuotesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ShownQuotesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_) return {};
    const ChartQuote& q = data_.quotes[static_cast<std::size_t>(first_ + index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
            case Date:
                return q.date;
            case Open:
                return q.openText;
            case High:
                return q.highText;
            case Low:
                return q.lowText;
            case Close:
                return q.closeText;
            case Volume:
                return q.volumeText;
            case Warnings:
                // A date's problems, one per line, are joined with "; " so each cell stays on one
                // line.
                return ProblemsText(q.problems).replace(u'\n', QStringLiteral("; "));
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() >= Open && index.column() <= Volume)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && index.column() == Warnings && !q.problems.empty())
        return QBrush(QColor(160, 90, 0));
    return {};
}

QVariant ShownQuotesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    static const char* const ids[ColumnCount] = {"Chart.ColumnDate",    "Chart.ColumnOpen",  "Chart.ColumnHigh",
                                                 "Chart.ColumnLow",     "Chart.ColumnClose", "Chart.ColumnVolume",
                                                 "Chart.ColumnWarnings"};
    return section >= 0 && section < ColumnCount ? OwnTextQ(ids[section]) : QVariant();
}

}  // namespace tv::gui
