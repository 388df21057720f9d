#pragma once
// What the settings dialog asks of the desktop, replaceable by tests: the
// folder picker and opening a web page.

#include <functional>
#include <memory>

#include <QString>
#include <QUrl>

class QWidget;

namespace tv {
class Keyring;
}

namespace tv::gui {

struct SettingsDialogHooks {
    // Returns the chosen folder, or an empty text when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> pickFolder;
    std::function<bool(const QUrl&)> openUrl;  // true when a program took the page
    // The desktop keyring for the Accounts page's "keep the keys there".
    std::function<std::unique_ptr<Keyring>()> keyring;
};

// The hooks in force; the defaults use QFileDialog and the desktop's opener.
SettingsDialogHooks& SettingsHooks();

}  // namespace tv::gui
