#pragma once
// The settings being edited, shared by the three pages of the settings
// dialog. A page changes them through the option rules and calls Changed();
// every page then shows the settings again.

#include <QObject>

#include "model/Settings.h"
#include "settingsedit/OptionRules.h"

namespace tv::gui {

class SettingsModel : public QObject {
    Q_OBJECT
public:
    explicit SettingsModel(const Settings& settings) : settings_(settings), rules_(settings_) {}

    Settings& settings() { return settings_; }
    OptionRules& rules() { return rules_; }
    void Changed() { emit changed(); }

signals:
    void changed();

private:
    Settings settings_;
    OptionRules rules_;  // works on settings_
};

}  // namespace tv::gui
