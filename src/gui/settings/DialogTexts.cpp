/*
 * Looks up dialog texts for one fixed language, and sets captions, tips and accessible names.
 * SetCaption and SetName remove the mnemonic from the accessible name.
 */
#include "gui/settings/DialogTexts.h"

#include <QAbstractButton>

#include "gui/common/UiTexts.h"
#include "i18n/Language.h"
#include "i18n/OwnTexts.h"

namespace tv::gui {
namespace {

const LanguageTable& TableFor(const std::string& language) {
    // Both tables are built once, on first use; any language IsDutch doesn't recognise gets
    // English.
    static const LanguageTable english("English");
    static const LanguageTable dutch("Nederlands");
    return IsDutch(language) ? dutch : english;
}

}  // namespace

QString DialogTexts::Line(TextId id) const { return QString::fromStdString(TableFor(language_).Line(id)); }

QString DialogTexts::Own(const char* id) const { return QString::fromStdString(OwnText(id, language_)); }

void SetCaption(QAbstractButton* button, const QString& caption) {
    button->setText(caption);
    button->setAccessibleName(WithoutMnemonic(caption));
}

void SetTip(QWidget* widget, const QString& tip, bool nameFromTip) {
    widget->setToolTip(tip);
    if (nameFromTip) widget->setAccessibleName(tip);
}

void SetName(QWidget* widget, const QString& caption) { widget->setAccessibleName(WithoutMnemonic(caption)); }

}  // namespace tv::gui
