#include "gui/settings/SettingsHooks.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace tv::gui {

SettingsDialogHooks& SettingsHooks() {
    static SettingsDialogHooks hooks{
        [](QWidget* parent, const QString& title, const QString& start) {
            return QFileDialog::getExistingDirectory(parent, title, start);
        },
        [](const QUrl& url) { QDesktopServices::openUrl(url); },
    };
    return hooks;
}

}  // namespace tv::gui
