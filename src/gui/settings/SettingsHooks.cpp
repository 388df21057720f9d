/*
 * Gives the settings dialog one shared set of desktop hooks, built on first use; callers can
 * replace members through the returned reference.
 */
#include "gui/settings/SettingsHooks.h"

#include "base/Keyring.h"
#include "gui/common/DesktopOpening.h"

#include <QFileDialog>

namespace tv::gui {

SettingsDialogHooks& SettingsHooks() {
    // Built once, on the first call; the members in order are the folder picker, the page opener
    // and the keyring.
    static SettingsDialogHooks hooks{
        [](QWidget* parent, const QString& title, const QString& start) {
            return QFileDialog::getExistingDirectory(parent, title, start);
        },
        [](const QUrl& url) { return DesktopOpener()(url); },
        [] { return DesktopKeyring(); },
    };
    return hooks;
}

}  // namespace tv::gui
