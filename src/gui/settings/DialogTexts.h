#pragma once
// The settings dialog shows itself in the language chosen in its language
// box, which becomes the interface language only on OK; so it reads its
// texts by language instead of from the interface language.

#include <string>
#include <utility>

#include <QString>

#include "i18n/TextIds.h"

class QAbstractButton;
class QWidget;

namespace tv::gui {

class DialogTexts {
public:
    explicit DialogTexts(std::string language) : language_(std::move(language)) {}
    const std::string& language() const { return language_; }
    QString Line(TextId id) const;      // language table
    QString Own(const char* id) const;  // our own texts

private:
    std::string language_;
};

// Caption and accessible name (the caption without its mnemonic).
void SetCaption(QAbstractButton* button, const QString& caption);
// Tool tip, and for a control without caption also its accessible name.
void SetTip(QWidget* widget, const QString& tip, bool nameFromTip = false);
void SetName(QWidget* widget, const QString& caption);

}  // namespace tv::gui
