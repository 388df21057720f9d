#pragma once
// Opening a web page, a mail link or a folder from a window, with a message
// when nothing on this computer could open it.

#include <functional>

#include <QString>
#include <QUrl>

class QWidget;

namespace tv::gui {

// The opener in force: true when a program took the link. The default hands
// it to the desktop (xdg-open) and notices when no program is set up for that
// kind of link; tests replace it.
std::function<bool(const QUrl&)>& DesktopOpener();

// Opens the link; when nothing could open it, says so, naming `shown`.
void OpenOrSaySo(QWidget* parent, const QUrl& url, const QString& shown);

}  // namespace tv::gui
