#pragma once
// The window texts of the interface language: the numbered language table
// and our own named texts. Every window takes its captions from here and
// relabels itself when the language changes (LanguageNotifier).

#include <string>

#include <QObject>
#include <QString>

#include "i18n/TextIds.h"

namespace tv::gui {

// The interface language as stored in the settings ("English", "Nederlands").
std::string InterfaceLanguage();

// A line of the language table of the interface language.
QString LangLine(TextId id);

// One of our own texts by its id (resources/lang/own-*.txt).
QString OwnTextQ(const char* id);

// Announces a change of the interface language to every open window.
class LanguageNotifier : public QObject {
    Q_OBJECT
public:
    static LanguageNotifier& Instance();
signals:
    void languageChanged();
};

// Sets the interface language and tells every open window to relabel itself.
void SetInterfaceLanguage(const std::string& language);

// A caption without its mnemonic ampersand ("&Complete list" -> "Complete list"),
// for accessible names.
QString WithoutMnemonic(const QString& caption);

}  // namespace tv::gui
