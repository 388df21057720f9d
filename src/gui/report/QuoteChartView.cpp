/*
 * Draws the quotes as candles over volume bars, with triangles over the dates that have check
 * findings, on an x axis where quote i sits at x = i. The shown range first_..last_ is fractional
 * and is the state every control changes. Buttons, keys, wheel and drag all go through SetRange,
 * which clamps it. ApplyRange then refits the axes and marks, relabels the dates and emits
 * rangeChanged with the whole candles shown. A crosshair of two scene lines follows the pointer
 * and emits quoteHovered with the nearest shown index, or -1 when it hides.
 */
#include "gui/report/QuoteChartView.h"

#include <algorithm>
#include <cmath>

#include <QBarSeries>
#include <QBarSet>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QCategoryAxis>
#include <QGraphicsLineItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWheelEvent>

#include "gui/common/UiTexts.h"

namespace tv::gui {
namespace {

// One zoom step narrows the span by dividing by 1.25 or widens it by multiplying by 1.25.
constexpr double kZoomStep = 1.25;
// Left and Right pan by a tenth of the shown span.
constexpr double kKeyPanShare = 0.1;
// The shown span is never narrower than five index units.
constexpr double kFewestCandles = 5;
// The lower part of the plot belongs to the volume bars, the candles use the
// rest; a little room above the highest candle holds the warning marks.
constexpr double kVolumeShare = 0.22;
constexpr double kRoomAbove = 0.08;
// About this many date labels across the shown range.
constexpr int kDateLabels = 7;
// Room beside the first and the last candle, so neither is cut in half.
constexpr double kEdge = 0.6;

const QColor kRising(38, 150, 84);
const QColor kFalling(205, 60, 55);
const QColor kVolume(90, 110, 150, 110);
const QColor kWarning(235, 140, 0);
const QColor kCrosshair(70, 70, 70, 150);

}  // namespace

// BuildSeries must come before ShowAll, because ApplyRange uses the axes and series it creates.
QuoteChartView::QuoteChartView(const ChartData& fund, QWidget* parent) : QChartView(parent), data_(fund) {
    setObjectName("chartQuotes");
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);  // the crosshair follows the pointer without a button
    setMinimumSize(480, 300);
    BuildSeries();
    ShowAll();
    Relabel();
}

void QuoteChartView::BuildSeries() {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);

    candles_ = new QCandlestickSeries(chart);
    candles_->setIncreasingColor(kRising);
    candles_->setDecreasingColor(kFalling);
    // Bodies and bars take 0.7 of the one-unit spacing, leaving a gap between neighbours.
    candles_->setBodyWidth(0.7);
    candles_->setCapsVisible(false);
    candles_->setPen(QPen(QColor(70, 70, 70), 1));
    volume_ = new QBarSeries(chart);
    volume_->setBarWidth(0.7);
    auto* volumeSet = new QBarSet(QString(), volume_);
    volumeSet->setColor(kVolume);
    volumeSet->setBorderColor(kVolume);
    marks_ = new QScatterSeries(chart);
    marks_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    marks_->setMarkerSize(11);
    marks_->setColor(kWarning);
    marks_->setBorderColor(kWarning.darker(140));

    // The index, not the date, is each candle's x, so days without quotes leave no gaps between
    // candles.
    for (std::size_t i = 0; i < data_.quotes.size(); ++i) {
        const ChartQuote& q = data_.quotes[i];
        const double x = static_cast<double>(i);
        candles_->append(new QCandlestickSet(q.open, q.high, q.low, q.close, x, candles_));
        volumeSet->append(q.volume);
    }
    volume_->append(volumeSet);

    chart->addSeries(volume_);
    chart->addSeries(candles_);
    chart->addSeries(marks_);

    // The candlesticks place themselves on a plain value axis only; the dates
    // are a category axis over the same stretch, with no series of its own.
    axisIndex_ = new QValueAxis(chart);
    axisIndex_->setVisible(false);
    axisDates_ = new QCategoryAxis(chart);
    // Each label sits at its own value, a candle's index, instead of spanning a category between
    // bounds.
    axisDates_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisPrice_ = new QValueAxis(chart);
    axisPrice_->setLabelFormat("%.2f");
    axisVolume_ = new QValueAxis(chart);
    axisVolume_->setVisible(false);
    chart->addAxis(axisIndex_, Qt::AlignBottom);
    chart->addAxis(axisDates_, Qt::AlignBottom);
    chart->addAxis(axisPrice_, Qt::AlignLeft);
    chart->addAxis(axisVolume_, Qt::AlignRight);
    // Candles and marks share the index and price axes, while the volume bars share only the index
    // axis. Bars and candles therefore line up horizontally, but volume has its own vertical
    // scale.
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(candles_), static_cast<QAbstractSeries*>(marks_)}) {
        series->attachAxis(axisIndex_);
        series->attachAxis(axisPrice_);
    }
    volume_->attachAxis(axisIndex_);
    volume_->attachAxis(axisVolume_);
    setChart(chart);

    const QPen crossPen(kCrosshair, 1, Qt::DashLine);
    crossVertical_ = scene()->addLine(QLineF(), crossPen);
    crossHorizontal_ = scene()->addLine(QLineF(), crossPen);
    // Z value 20 keeps the crosshair lines above the chart items.
    crossVertical_->setZValue(20);
    crossHorizontal_->setZValue(20);
    HideCrosshair();
}

int QuoteChartView::FirstShown() const {
    // ceil drops a candle only partly in view at the left edge; the result stays within the
    // quotes' indexes.
    return std::clamp(static_cast<int>(std::ceil(first_)), 0, static_cast<int>(data_.quotes.size()) - 1);
}

// floor likewise drops a candle only partly in view at the right edge.
int QuoteChartView::LastShown() const {
    return std::clamp(static_cast<int>(std::floor(last_)), 0, static_cast<int>(data_.quotes.size()) - 1);
}

// The buttons zoom around the middle of the shown range.
void QuoteChartView::ZoomIn() { ZoomAround(1.0 / kZoomStep, (first_ + last_) / 2); }
void QuoteChartView::ZoomOut() { ZoomAround(kZoomStep, (first_ + last_) / 2); }

void QuoteChartView::ShowAll() {
    const double count = static_cast<double>(data_.quotes.size());
    // The whole history plus kEdge on each side. With fewer than five quotes the right end is
    // pushed out to keep the minimum span: three quotes give -0.6 to 4.4.
    SetRange(-kEdge, std::max(count - 1 + kEdge, kFewestCandles - kEdge));
}

void QuoteChartView::Pan(double share) {
    // The shift is a share of the current span, negative to the left; SetRange stops the range at
    // either end.
    const double shift = (last_ - first_) * share;
    SetRange(first_ + shift, last_ + shift);
}

void QuoteChartView::ZoomAround(double factor, double anchor) {
    // The anchor keeps its relative place. For range 0..100, factor 0.8 and anchor 25: span 80,
    // before 0.25, first 5, last 85, and the anchor is still a quarter in.
    const double span = std::max((last_ - first_) * factor, kFewestCandles);
    const double before = (anchor - first_) / (last_ - first_);
    const double first = anchor - span * before;
    SetRange(first, first + span);
}

// Keeps the range within the candles, at least a few candles wide.
void QuoteChartView::SetRange(double first, double last) {
    const double lowest = -kEdge;
    // With fewer than five quotes the upper bound grows so that the whole range still spans five
    // units.
    const double highest = std::max(static_cast<double>(data_.quotes.size()) - 1 + kEdge, lowest + kFewestCandles);
    // min and max rather than clamp: highest - span may round to a hair below lowest.
    const double span = std::min(std::max(last - first, kFewestCandles), highest - lowest);
    first = std::max(lowest, std::min(first, highest - span));
    first_ = first;
    last_ = first + span;
    ApplyRange();
}

void QuoteChartView::ApplyRange() {
    // Both x axes get the same range so the date labels stay under their candles.
    axisIndex_->setRange(first_, last_);
    axisDates_->setRange(first_, last_);
    // With no quotes only the axes are set, and no rangeChanged is emitted.
    if (data_.quotes.empty()) return;
    const int from = FirstShown(), to = LastShown();
    // Price and volume are scaled to the shown candles only, so a zoomed stretch fills the height.
    double low = data_.quotes[static_cast<std::size_t>(from)].low, high = low, volume = 0;
    for (int i = from; i <= to; ++i) {
        const ChartQuote& q = data_.quotes[static_cast<std::size_t>(i)];
        low = std::min(low, q.low);
        high = std::max(high, q.high);
        volume = std::max(volume, q.volume);
    }
    // When all shown prices are equal, the range is opened by 1 % of the price, at least 0.01, so
    // the axis has height.
    if (high <= low) high = low + std::max(std::fabs(low) * 0.01, 0.01);
    const double height = high - low;
    // The candles fill the part above the volume bars.
    const double candleShare = 1.0 - kVolumeShare - kRoomAbove;
    // total is the axis height that leaves 70 % to the candles. For low 10 and high 17: height 7
    // and total 10, so the axis runs from 7.8 to 17.8 before nice numbers.
    const double total = height / candleShare;
    axisPrice_->setRange(low - total * kVolumeShare, high + total * kRoomAbove);
    // applyNiceNumbers may widen the range to round ticks, so the shares are approximate.
    axisPrice_->applyNiceNumbers();
    // Dividing by 0.198 makes the tallest shown bar reach 90 % of the volume share of the height;
    // with no volume the axis runs from 0 to 1.
    axisVolume_->setRange(0, volume > 0 ? volume / (kVolumeShare * 0.9) : 1);

    // The warning marks sit just above the candle of their date.
    QList<QPointF> points;
    for (std::size_t i = 0; i < data_.quotes.size(); ++i)
        if (!data_.quotes[i].problems.empty())
            points.append(QPointF(static_cast<double>(i), data_.quotes[i].high + total * kRoomAbove * 0.45));
    marks_->replace(points);

    UpdateDateLabels();
    emit rangeChanged(from, to);
}

void QuoteChartView::UpdateDateLabels() {
    // All labels are removed first, and the start value is set to first_ so the first category
    // begins at the left edge.
    for (const QString& label : axisDates_->categoriesLabels()) axisDates_->remove(label);
    axisDates_->setStartValue(first_);
    const int from = FirstShown(), to = LastShown();
    // For 100 shown candles the step is ceil(100 / 7) = 15; with from = 3 the first label goes at
    // 15, then 30, 45 and so on.
    const int step = std::max(1, static_cast<int>(std::ceil(static_cast<double>(to - from + 1) / kDateLabels)));
    // Labels at multiples of the step, so they stay put while the range moves.
    // A label right at an edge would be cut off.
    const double margin = (last_ - first_) * 0.05;
    for (int i = (from + step - 1) / step * step; i <= to; i += step) {
        // Labels within 5 % of the span from either edge are skipped.
        if (i < first_ + margin || i > last_ - margin) continue;
        const QString& date = data_.quotes[static_cast<std::size_t>(i)].date;
        // Category labels are addressed by their text, so a date already present is not appended
        // again.
        if (!axisDates_->categoriesLabels().contains(date)) axisDates_->append(date, i);
    }
}

void QuoteChartView::Relabel() {
    // The names follow the interface language; the window's Relabel calls this on each change.
    setAccessibleName(OwnTextQ("Chart.ChartName"));
    candles_->setName(OwnTextQ("Chart.PriceSeries"));
    volume_->setName(OwnTextQ("Chart.VolumeSeries"));
    marks_->setName(OwnTextQ("Chart.WarningsSeries"));
}

// Plus and Equal, Minus and Underscore, and Up and Down zoom; Left and Right pan; Home shows
// everything. Other keys go to the base class and are not accepted here.
void QuoteChartView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomIn();
            break;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            ZoomOut();
            break;
        case Qt::Key_Left:
            Pan(-kKeyPanShare);
            break;
        case Qt::Key_Right:
            Pan(kKeyPanShare);
            break;
        case Qt::Key_Up:
            ZoomIn();
            break;
        case Qt::Key_Down:
            ZoomOut();
            break;
        case Qt::Key_Home:
            ShowAll();
            break;
        default:
            QChartView::keyPressEvent(event);
            return;
    }
    // After a key change the crosshair no longer matches the candle under the pointer, so it is
    // hidden, which reports -1.
    HideCrosshair();
    event->accept();
}

void QuoteChartView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    // An event with no vertical wheel movement goes to the base class.
    if (steps == 0) return QChartView::wheelEvent(event);
    const double anchor = chart()->mapToValue(event->position(), candles_).x();
    // Zooms around the index under the pointer, clamped into the shown range. Each event is one
    // step in its direction, however far the wheel turned.
    ZoomAround(steps > 0 ? 1.0 / kZoomStep : kZoomStep, std::clamp(anchor, first_, last_));
    UpdateCrosshair(event->position());
    event->accept();
}

void QuoteChartView::mousePressEvent(QMouseEvent* event) {
    // A drag starts only inside the plot area. The start x and first_ are kept so each move is
    // measured from the start, not from the previous move.
    if (event->button() == Qt::LeftButton && chart()->plotArea().contains(event->position())) {
        dragging_ = true;
        dragStartX_ = event->position().x();
        dragStartFirst_ = first_;
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void QuoteChartView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        // Converts pixels into index units using the plot width, at least 1 to avoid dividing by
        // zero; dragging right moves the range toward older quotes.
        const double perPixel = (last_ - first_) / std::max(1.0, chart()->plotArea().width());
        const double first = dragStartFirst_ - (event->position().x() - dragStartX_) * perPixel;
        // The span is kept, and SetRange stops the range at either end.
        SetRange(first, first + (last_ - first_));
    }
    // Thanks to mouse tracking, moves without a button also arrive here and update the crosshair.
    UpdateCrosshair(event->position());
    event->accept();
}

void QuoteChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        unsetCursor();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void QuoteChartView::leaveEvent(QEvent* event) {
    HideCrosshair();
    QChartView::leaveEvent(event);
}

void QuoteChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    // The plot area may have moved, so the old crosshair lines no longer match.
    HideCrosshair();
}

void QuoteChartView::UpdateCrosshair(QPointF position) {
    const QRectF area = chart()->plotArea();
    if (data_.quotes.empty() || !area.contains(position)) return HideCrosshair();
    const double x = chart()->mapToValue(position, candles_).x();
    // The nearest candle, limited to the shown ones: the vertical line snaps to that candle while
    // the horizontal line follows the pointer.
    const int index = std::clamp(static_cast<int>(std::lround(x)), FirstShown(), LastShown());
    const double candleX = chart()->mapToPosition(QPointF(index, 0), candles_).x();
    crossVertical_->setLine(candleX, area.top(), candleX, area.bottom());
    crossHorizontal_->setLine(area.left(), position.y(), area.right(), position.y());
    crossVertical_->show();
    crossHorizontal_->show();
    // Emitted on every move, even when the index has not changed.
    emit quoteHovered(index);
}

void QuoteChartView::HideCrosshair() {
    // The lines do not exist until BuildSeries creates them.
    if (crossVertical_ == nullptr) return;
    const bool wasShown = crossVertical_->isVisible();
    crossVertical_->hide();
    crossHorizontal_->hide();
    // -1 is sent only when the crosshair was visible, so repeated hides do not repeat the signal.
    if (wasShown) emit quoteHovered(-1);
}

}  // namespace tv::gui
