#pragma once
// The quotes the chart shows, as a table a screen reader can read: date,
// open, high, low, close, volume and the warnings of the date.

#include <QAbstractTableModel>

#include "gui/report/ChartData.h"

namespace tv::gui {

class ShownQuotesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Open, High, Low, Close, Volume, Warnings, ColumnCount };

    // `data` must outlive the model (the chart window owns both).
    explicit ShownQuotesModel(const ChartData& data, QObject* parent = nullptr);

    // Shows the quotes first ... last (indexes into the data, inclusive).
    void SetRange(int first, int last);
    void Relabel();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ChartData& data_;
    int first_ = 0;
    int count_ = 0;
};

}  // namespace tv::gui
