#pragma once
// What may be typed or pasted into the settings dialog's boxes. Every box
// whose text goes into settings.ini refuses "=" and control characters; some
// boxes also take only the keys of a key filter (column numbers, file names).

#include <functional>

#include <QValidator>

namespace tv::gui {

class SettingsTextValidator : public QValidator {
public:
    // keyFilter: the key filter each character must pass (nullptr: any
    // character settings.ini can hold); maxLength 0 for no limit.
    explicit SettingsTextValidator(QObject* parent, std::function<bool(int&)> keyFilter = nullptr, int maxLength = 0);
    State validate(QString& input, int& position) const override;

private:
    std::function<bool(int&)> keyFilter_;
    int maxLength_;
};

// The boxes' kinds.
SettingsTextValidator* FreeTextValidator(QObject* parent);   // headers, names, keys
SettingsTextValidator* ColumnValidator(QObject* parent);     // digits only
SettingsTextValidator* FixedTextValidator(QObject* parent);  // no digits, no comma
SettingsTextValidator* FileNameValidator(QObject* parent);   // file-name characters
SettingsTextValidator* TimeValidator(QObject* parent);       // up to two digits

}  // namespace tv::gui
