/*
 * Picks the compiled-in help text by language with CR LF line ends, then trims it for display.
 */
#include "base/HelpText.h"

#include "base/TextLines.h"
#include "i18n/Language.h"

namespace tv::resources {
std::string_view HelpTextEnglish();
std::string_view HelpTextDutch();
}  // namespace tv::resources

namespace tv {

std::string HelpTextResource(std::string_view language) {
    return ToCrLf(IsDutch(language) ? resources::HelpTextDutch() : resources::HelpTextEnglish());
}

std::string PrepareHelpTextForDisplay(std::string_view text) {
    std::string_view kept = text;
    // For "one\r\ntwo\r\n" (10 characters) the search runs over "one\r\nt", finds the CR LF at 3
    // and keeps "one\r\n". A text of four characters or fewer is kept whole.
    if (text.size() > 4) {
        const auto lineEnd = text.substr(0, text.size() - 4).rfind(kCrLf);
        if (lineEnd != std::string_view::npos) kept = text.substr(0, lineEnd + kCrLf.size());
    }
    std::string out;
    out.reserve(kept.size());
    std::size_t blanks = 0;
    for (const char c : kept) {
        if (c == ' ') {
            // The counter counts only spaces: a third or later space in a row is dropped, and any
            // other character, a tab included, resets it.
            if (++blanks <= 2) out += c;
            continue;
        }
        blanks = 0;
        out += c;
    }
    return out;
}

std::string HelpTextForDisplay(std::string_view language) {
    return PrepareHelpTextForDisplay(HelpTextResource(language));
}

}  // namespace tv
