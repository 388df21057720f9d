#pragma once
// What the settings dialog asks of the desktop, replaceable by tests: the
// folder picker and opening a web page.

#include <functional>

#include <QString>
#include <QUrl>

class QWidget;

namespace tv::gui {

struct SettingsDialogHooks {
    // Returns the chosen folder, or an empty text when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> pickFolder;
    std::function<void(const QUrl&)> openUrl;
};

// The hooks in force; the defaults use QFileDialog and QDesktopServices.
SettingsDialogHooks& SettingsHooks();

}  // namespace tv::gui
