/*
 * Implements the settings dialog's text validator and the factory functions for each kind of box.
 * validate refuses text that is too long or that IsSettingsSafeText rejects, and then passes each
 * character's code through the optional key filter. Each factory returns a new validator with its
 * QObject parent set, so the validator is deleted with the widget it is given to.
 */
#include "gui/settings/InputValidators.h"

#include <string>

#include "base/KeyFilters.h"
#include "settingsedit/SettingsCheck.h"

namespace tv::gui {

SettingsTextValidator::SettingsTextValidator(QObject* parent, std::function<bool(int&)> keyFilter, int maxLength)
    : QValidator(parent), keyFilter_(std::move(keyFilter)), maxLength_(maxLength) {}

QValidator::State SettingsTextValidator::validate(QString& input, int&) const {
    // Invalid rather than Intermediate, so Qt refuses the keystroke or paste outright; a
    // maxLength_ of 0 or less skips the length check.
    if (maxLength_ > 0 && input.size() > maxLength_) return Invalid;
    if (!IsSettingsSafeText(input.toStdString())) return Invalid;
    if (!keyFilter_) return Acceptable;
    for (QChar c : input) {
        // key is a local copy, so a filter that rewrites its int& argument does not change the
        // text in the box.
        int key = c.unicode();
        if (!keyFilter_(key)) return Invalid;
    }
    return Acceptable;
}

SettingsTextValidator* FreeTextValidator(QObject* parent) { return new SettingsTextValidator(parent); }

SettingsTextValidator* ColumnValidator(QObject* parent) {
    return new SettingsTextValidator(
        parent, [](int& key) { return CheckInputNumeric(key, true); }, 2);
}

SettingsTextValidator* FixedTextValidator(QObject* parent) {
    return new SettingsTextValidator(parent, [](int& key) { return CheckInputNumeric(key, false); });
}

SettingsTextValidator* FileNameValidator(QObject* parent) {
    return new SettingsTextValidator(parent, [](int& key) { return CheckFnameInput(key); });
}

SettingsTextValidator* TimeValidator(QObject* parent) {
    // Only ASCII digits and at most two of them: "7" and "45" pass, while "123" fails on length
    // and "4a" fails on the filter.
    return new SettingsTextValidator(
        parent, [](int& key) { return key >= '0' && key <= '9'; }, 2);
}

}  // namespace tv::gui
