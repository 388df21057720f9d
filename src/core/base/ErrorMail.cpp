/*
 * Builds the mailto link for an error entry. The address, subject and greeting are
 * percent-encoded, the subject and greeting taken from the interface language's own texts; the
 * encoded entry is then appended and cut to maxLength.
 */
#include "base/ErrorMail.h"

#include <cctype>

#include <fmt/format.h>

#include "base/TextLines.h"
#include "i18n/OwnTexts.h"

namespace tv {

// Declared here because EncodeAddress below calls it before its definition.
std::string PercentEncode(std::string_view text);

namespace {

bool IsUnreserved(unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~'; }

// An address keeps its "@" and "+"; anything else unusual is encoded.
std::string EncodeAddress(std::string_view address) {
    std::string out;
    std::size_t start = 0;
    // Running until i equals the size flushes the last segment; "a.b+x@host" encodes "a.b", "x"
    // and "host" and keeps the "+" and "@" between them.
    for (std::size_t i = 0; i <= address.size(); ++i) {
        if (i == address.size() || address[i] == '@' || address[i] == '+') {
            out += PercentEncode(address.substr(start, i - start));
            if (i < address.size()) out += address[i];
            start = i + 1;
        }
    }
    return out;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string MakeErrorMailLink(std::string_view entry, const SupportContact& contact, const ProgramVersion& version,
                              std::string_view language, std::size_t maxLength) {
    const std::string subject = OwnText("ErrorMailSubject", language) + " " + version.Number();
    const std::string greeting =
        ToCrLf(fmt::format(fmt::runtime(OwnText("ErrorMailGreeting", language)), contact.givenName));

    std::string link = fmt::format("mailto:{}?subject={}&body={}", EncodeAddress(contact.email), PercentEncode(subject),
                                   PercentEncode(greeting));
    std::string body = PercentEncode(entry);
    if (link.size() + body.size() > maxLength) {
        const std::string marker = PercentEncode("\r\n[...]");
        // Room falls to zero when the link and marker alone reach maxLength, leaving only the
        // marker after the greeting.
        std::size_t room = maxLength > link.size() + marker.size() ? maxLength - link.size() - marker.size() : 0;
        // Never cut inside a "%XX" escape.
        if (room < body.size()) {
            // A "%" in one of the last two kept places starts an escape that would be cut; with
            // room 10 and "%" at index 8, room becomes 8.
            if (room >= 1 && body[room - 1] == '%')
                room -= 1;
            else if (room >= 2 && body[room - 2] == '%')
                room -= 2;
        }
        body.resize(std::min(room, body.size()));
        body += marker;
    }
    return link + body;
}

}  // namespace tv
