/*
 * Keeps the interface language in one function-local string and answers text lookups from one of
 * two language tables built on first use. A change is broadcast through a single notifier object,
 * so the open windows relabel themselves.
 */
#include "gui/common/UiTexts.h"

#include <map>

#include "i18n/Language.h"
#include "i18n/OwnTexts.h"

namespace tv::gui {
namespace {

std::string& CurrentLanguage() {
    static std::string language = "English";
    return language;
}

const LanguageTable& CurrentTable() {
    // Both tables are built once; lookups are frequent while relabelling.
    static const LanguageTable english("English");
    static const LanguageTable dutch("Nederlands");
    // Any language that IsDutch accepts picks the Dutch table; every other value falls back to
    // English.
    return IsDutch(CurrentLanguage()) ? dutch : english;
}

}  // namespace

std::string InterfaceLanguage() { return CurrentLanguage(); }

QString LangLine(TextId id) { return QString::fromStdString(CurrentTable().Line(id)); }

QString OwnTextQ(const char* id) { return QString::fromStdString(OwnText(id, CurrentLanguage())); }

LanguageNotifier& LanguageNotifier::Instance() {
    static LanguageNotifier notifier;
    return notifier;
}

void SetInterfaceLanguage(const std::string& language) {
    // Setting the same language again emits nothing, so no window relabels needlessly.
    if (language == CurrentLanguage()) return;
    CurrentLanguage() = language;
    emit LanguageNotifier::Instance().languageChanged();
}

QString WithoutMnemonic(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A doubled ampersand stands for a literal one, and a single one is dropped: "Save &&
        // &Close" becomes "Save & Close". A trailing single ampersand is dropped as well.
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                plain += u'&';
                ++i;
            }
            continue;
        }
        plain += caption[i];
    }
    return plain;
}

}  // namespace tv::gui
