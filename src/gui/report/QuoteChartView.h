#pragma once
// Candlesticks of one fund with its volume below them and the dates the quote
// checks complain about marked above the candles. The mouse wheel and the keys
// + and - zoom, dragging and the arrow keys move, Home shows everything; a
// crosshair follows the pointer and tells which quote lies under it.

#include <QChartView>

#include "gui/report/ChartData.h"

class QBarSeries;
class QBarSet;
class QCandlestickSeries;
class QCategoryAxis;
class QGraphicsLineItem;
class QScatterSeries;
class QValueAxis;

namespace tv::gui {

class QuoteChartView : public QChartView {
    Q_OBJECT
public:
    // `fund` must outlive the view (the chart window owns both).
    explicit QuoteChartView(const ChartData& fund, QWidget* parent = nullptr);

    QCandlestickSeries* Candles() const { return candles_; }
    QScatterSeries* WarningMarks() const { return marks_; }

    // The quotes shown, as indexes into the data (inclusive).
    int FirstShown() const;
    int LastShown() const;

    void ZoomIn();
    void ZoomOut();
    void ShowAll();
    // Moves the shown range by a share of its width (negative: to the past).
    void Pan(double share);

    void Relabel();

signals:
    void quoteHovered(int index);  // -1: the pointer left the candles
    void rangeChanged(int first, int last);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildSeries();
    void ZoomAround(double factor, double anchor);
    void SetRange(double first, double last);
    void ApplyRange();
    void UpdateDateLabels();
    void UpdateCrosshair(QPointF position);
    void HideCrosshair();

    const ChartData& data_;
    QCandlestickSeries* candles_ = nullptr;
    QBarSeries* volume_ = nullptr;
    QScatterSeries* marks_ = nullptr;
    QValueAxis* axisIndex_ = nullptr;
    QCategoryAxis* axisDates_ = nullptr;
    QValueAxis* axisPrice_ = nullptr;
    QValueAxis* axisVolume_ = nullptr;
    QGraphicsLineItem* crossVertical_ = nullptr;
    QGraphicsLineItem* crossHorizontal_ = nullptr;

    // The shown stretch of the x axis: candle i stands at x = i.
    double first_ = 0;
    double last_ = 0;
    bool dragging_ = false;
    double dragStartX_ = 0;
    double dragStartFirst_ = 0;
};

}  // namespace tv::gui
