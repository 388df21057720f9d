#include "base/UrlEncoding.h"

namespace tv {
namespace {

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void AppendEncoded(std::string& out, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

}  // namespace

std::string EncodeUrlComponent(std::string_view text) {
    const bool onlyDots = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        if (IsUnreserved(c) && !(onlyDots && c == '.')) {
            out += c;
        } else {
            AppendEncoded(out, c);
        }
    }
    return out;
}

std::string EncodeUrlValue(std::string_view text) {
    std::string withoutBlanks;
    withoutBlanks.reserve(text.size());
    for (const char c : text)
        if (c != ' ') withoutBlanks += c;
    return EncodeUrlComponent(withoutBlanks);
}

void ReplaceAllText(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const auto found = text.find(from, start);
        if (found == std::string::npos) break;
        out.append(text, start, found - start);
        out += to;
        start = found + from.size();
    }
    if (start == 0) return;
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

}  // namespace tv
