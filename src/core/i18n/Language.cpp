#include "i18n/Language.h"

#include <cstdlib>

namespace tv::resources {
std::string_view LanguageTableEnglish();
std::string_view LanguageTableDutch();
}  // namespace tv::resources

namespace tv {

bool IsDutch(std::string_view language) { return language == "Nederlands"; }

std::string_view LoadLanguageTable(std::string_view language, std::string_view currentLanguage) {
    if (language.empty()) language = currentLanguage;
    return IsDutch(language) ? resources::LanguageTableDutch() : resources::LanguageTableEnglish();
}

LanguageTable::LanguageTable(std::string_view language) {
    // The table is split at CR LF only: texts keep their blanks as they stand.
    const std::string_view table = LoadLanguageTable(language);
    std::size_t start = 0;
    while (start < table.size()) {
        const auto end = table.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines_.emplace_back(table.substr(start));
            break;
        }
        lines_.emplace_back(table.substr(start, end - start));
        start = end + 2;
    }
}

const std::string& LanguageTable::Line(TextId id) const {
    static const std::string empty;
    const int number = static_cast<int>(id);
    if (number < 0 || static_cast<std::size_t>(number) >= lines_.size()) return empty;
    return lines_[static_cast<std::size_t>(number)];
}

std::string DefaultLanguage(const std::function<const char*(const char*)>& environment) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment(name);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view locale(value);
        return locale.substr(0, 2) == "nl" ? "Nederlands" : "English";
    }
    return "English";
}

std::string DefaultLanguage() {
    return DefaultLanguage([](const char* name) { return std::getenv(name); });
}

}  // namespace tv
