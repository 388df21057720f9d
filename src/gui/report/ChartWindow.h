#pragma once
// A window with the chart of one fund's quotes as they stand in the file the
// run wrote, and beside it the same quotes as a table for those who cannot
// see the chart. It is not modal: several funds can be open at once.

#include <QWidget>

#include "gui/report/ChartData.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tv::gui {

class QuoteChartView;
class ShownQuotesModel;

class ChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChartWindow(ChartData fund, QWidget* parent = nullptr);

    // Reads the fund `code` from `file` (written with `settings`) and shows its
    // chart. When nothing can be shown the person is told why and no window
    // opens: the result is then null.
    static ChartWindow* OpenForFile(const QString& file, const Settings& settings, const QString& code,
                                    QWidget* parent);

    const ChartData& Data() const { return data_; }
    // The fund's name for the title, when the file has no name column.
    void SetFundName(const QString& name);
    QuoteChartView* Chart() const { return chart_; }

private:
    void Relabel();
    void ShowQuote(int index);
    void ShowRange(int first, int last);

    ChartData data_;
    QuoteChartView* chart_ = nullptr;
    ShownQuotesModel* shownQuotes_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* range_ = nullptr;
    QLabel* quote_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
    QPushButton* showAll_ = nullptr;
    QPushButton* close_ = nullptr;
    int hovered_ = -1;
};

}  // namespace tv::gui
