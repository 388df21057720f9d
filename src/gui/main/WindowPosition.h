#pragma once
// Where the main window opens: at its remembered place when that place is
// on a screen, else centred on the first screen. Positions in the settings
// are twips (15 to a pixel on a 96 dpi screen).

#include <optional>
#include <string>

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tv::gui {

inline constexpr int kTwipsPerPixel = 15;

// The remembered position in pixels, or nothing when the texts hold no number.
std::optional<QPoint> RememberedPosition(const std::string& xTwips, const std::string& yTwips);

// The top left corner for the window: the wanted one when a good part of its
// title bar lies on one of the screens, else centred on the first screen.
QPoint KeptOnScreen(std::optional<QPoint> wanted, QSize window, const QList<QRect>& screens);

// The place kept and the place restored are both the top left corner of the
// window's inside, without the frame: before a window is shown its frame is
// not known, so a frame corner saved and restored would move the window by
// the height of its title bar at every start.
QPoint PositionToKeep(const QWidget& window);
void PlaceWindow(QWidget& window, QPoint insideTopLeft);

}  // namespace tv::gui
