#include "i18n/OwnTexts.h"

#include <map>
#include <mutex>

#include "i18n/Language.h"

namespace tv::resources {
std::string_view OwnTextsEnglish();
std::string_view OwnTextsDutch();
}  // namespace tv::resources

namespace tv {
namespace {

using TextMap = std::map<std::string, std::string, std::less<>>;

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Parses "Id=Text" lines; lines starting with "#" and blank lines are skipped.
std::pair<TextMap, std::string> Parse(std::string_view file) {
    TextMap texts;
    std::string ids;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        if (end == std::string_view::npos) end = file.size();
        std::string_view line = file.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string id(line.substr(0, equals));
        texts.emplace(id, Unescape(line.substr(equals + 1)));
        ids += id;
        ids += '\n';
    }
    return {std::move(texts), std::move(ids)};
}

const std::pair<TextMap, std::string>& Table(bool dutch) {
    static const auto english = Parse(resources::OwnTextsEnglish());
    static const auto nederlands = Parse(resources::OwnTextsDutch());
    return dutch ? nederlands : english;
}

}  // namespace

std::string OwnText(std::string_view id, std::string_view language) {
    for (const bool dutch : {IsDutch(language), false}) {
        const auto& texts = Table(dutch).first;
        if (const auto found = texts.find(id); found != texts.end()) return found->second;
    }
    return std::string(id);
}

std::string OwnTextIds(std::string_view language) { return Table(IsDutch(language)).second; }

}  // namespace tv
