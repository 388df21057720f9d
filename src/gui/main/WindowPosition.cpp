/*
 * Turns a window position saved as twips text into pixels and keeps the window reachable.
 * RememberedPosition parses both texts, and KeptOnScreen accepts the point only when enough of the
 * title bar lies on some screen, otherwise centring the window on the first screen. PositionToKeep
 * and PlaceWindow read and set the geometry's top left corner.
 */
#include "gui/main/WindowPosition.h"

#include <charconv>

#include <QWidget>

namespace tv::gui {
namespace {

// Leading spaces are skipped; from_chars then reads an optional '-' and digits and ignores
// anything after them, so "  1500px" gives 1500 while "" or "abc" give nothing.
std::optional<long> NumberOf(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    long value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || rest == begin) return std::nullopt;
    return value;
}

}  // namespace

std::optional<QPoint> RememberedPosition(const std::string& xTwips, const std::string& yTwips) {
    const auto x = NumberOf(xTwips);
    const auto y = NumberOf(yTwips);
    if (!x || !y) return std::nullopt;
    // Integer division truncates toward zero: 1500 twips give 100 pixels, and -20 twips give -1.
    return QPoint(static_cast<int>(*x / kTwipsPerPixel), static_cast<int>(*y / kTwipsPerPixel));
}

QPoint KeptOnScreen(std::optional<QPoint> wanted, QSize window, const QList<QRect>& screens) {
    if (wanted) {
        // The title bar: the top 30 pixels, of which at least 100 x 20 must be
        // visible so the person can grab the window.
        const QRect titleBar(*wanted, QSize(window.width(), 30));
        for (const QRect& screen : screens) {
            const QRect seen = titleBar.intersected(screen);
            // A window narrower than 100 pixels only needs its whole width visible.
            if (seen.width() >= std::min(100, window.width()) && seen.height() >= 20) return *wanted;
        }
    }
    // With no screens the corner is 0,0. Otherwise the window is centred, but never placed left of
    // or above the screen: a 960-wide window on a 1920-wide screen starts 480 in.
    if (screens.isEmpty()) return QPoint(0, 0);
    const QRect& first = screens.front();
    return QPoint(first.x() + std::max(0, (first.width() - window.width()) / 2),
                  first.y() + std::max(0, (first.height() - window.height()) / 2));
}

QPoint PositionToKeep(const QWidget& window) { return window.geometry().topLeft(); }

void PlaceWindow(QWidget& window, QPoint insideTopLeft) { window.setGeometry(QRect(insideTopLeft, window.size())); }

}  // namespace tv::gui
