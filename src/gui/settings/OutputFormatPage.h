#pragma once
// The Output format page: presets, the columns of the quote fields, date
// format, delimiter, decimal sign, header, the example line and a preview of
// the first lines of a file.

#include <array>

#include <QWidget>

#include "settingsedit/OutputLayoutRules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tv::gui {

class DialogTexts;
class SettingsModel;

class OutputFormatPage : public QWidget {
    Q_OBJECT
public:
    OutputFormatPage(SettingsModel& model, QWidget* parent);

    void Relabel(const DialogTexts& texts);
    void ShowSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Connect();
    void LayoutEdited();
    OutputLayout LayoutOfBoxes() const;
    void ShowLayout();
    void ShowExample();

    SettingsModel& model_;
    bool showing_ = false;
    QString outputFormatPrefix_, notValid_, headerPrefix_;
    const DialogTexts* texts_ = nullptr;

    QGroupBox *framPreselect_, *framOutputFormat_;
    QComboBox* cboTAprog_;
    QLabel *lblPresetHint_, *lblPresetChanges_;
    std::array<QCheckBox*, kLayoutFieldCount> fieldBoxes_{};
    std::array<QLineEdit*, kLayoutFieldCount> columnBoxes_{};
    QLineEdit* textFieldField_;
    QLabel *dateFormatLabel_, *lblDelimiter_, *lblDecimal_;
    QComboBox *dateFormatSelector_, *cboDelimiter_, *cboDecimal_;
    QCheckBox *removeCodeExtensionBox_, *chkAddHeader_;
    QLineEdit* txtHeaderInput_;
    QLabel *lblHeader_, *lblGekozenFormaat_, *lblPreviewTitle_, *lblPreview_;
};

}  // namespace tv::gui
