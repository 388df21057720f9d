/*
 * Opens a link through the replaceable opener in force. When the opener returns false, it shows a
 * notice from the "MainWindow.NothingOpened" text with `shown` filled in.
 */
#include "gui/common/DesktopOpening.h"

#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"
#include "system/PlatformServices.h"

namespace tv::gui {

std::function<bool(const QUrl&)>& DesktopOpener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        DesktopPlatformServices desktop;
        // A file URL goes to the folder opener by its local path; any other link goes as its fully
        // encoded URL text.
        return url.isLocalFile() ? desktop.OpenFolder(url.toLocalFile().toStdString())
                                 : desktop.OpenUrl(url.toString(QUrl::FullyEncoded).toStdString());
    };
    return opener;
}

void OpenOrSaySo(QWidget* parent, const QUrl& url, const QString& shown) {
    if (DesktopOpener()(url)) return;
    ShowMessage(parent, OwnTextQ("MainWindow.NothingOpened").arg(shown));
}

}  // namespace tv::gui
