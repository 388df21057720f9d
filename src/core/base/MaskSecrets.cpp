#include "base/MaskSecrets.h"

#include "base/TextLines.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tv {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::size_t FindNoCase(std::string_view text, std::string_view word, std::size_t from = 0) {
    if (word.empty() || text.size() < word.size()) return std::string_view::npos;
    for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
        if (EqualsNoCase(text.substr(i, word.size()), word)) return i;
    }
    return std::string_view::npos;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Where a parameter value ends: at the next parameter, fragment, blank, quote
// or line end.
bool EndsValue(char c) {
    return c == '&' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' || c == ')' || c == ';' ||
           std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Secrets shorter than this are masked as whole words only.
constexpr std::size_t kShortSecret = 4;

constexpr std::array<std::string_view, 5> kKeyParameters = {"token", "apikey", "api_token", "access_key", "api_key"};

// Length of the key parameter name ending just before position equals (the
// "=" of the text), or 0 when the name before it is not a key parameter.
std::size_t KeyParameterBefore(std::string_view text, std::size_t equals) {
    for (const auto name : kKeyParameters) {
        if (equals < name.size()) continue;
        const std::size_t start = equals - name.size();
        if (!EqualsNoCase(text.substr(start, name.size()), name)) continue;
        if (start > 0 && IsWordChar(text[start - 1])) continue;  // e.g. "mytoken="
        return name.size();
    }
    return 0;
}

// Masks the rest of the line after "Authorization:" and its scheme word
// ("Token", "Bearer", "Basic").
std::string MaskAuthorizationHeaders(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    std::size_t at = FindNoCase(text, "authorization:");
    while (at != std::string_view::npos) {
        std::size_t pos = at + 14;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        for (const std::string_view scheme :
             {std::string_view("token"), std::string_view("bearer"), std::string_view("basic")}) {
            if (EqualsNoCase(text.substr(pos, scheme.size()), scheme)) {
                pos += scheme.size();
                break;
            }
        }
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != '"' && text[end] != '\'')
            ++end;
        if (end > pos) {
            out.append(text.substr(copied, pos - copied)).append(kSecretMask);
            copied = end;
        }
        at = FindNoCase(text, "authorization:", std::max(end, at + 14));
    }
    out.append(text.substr(copied));
    return out;
}

std::string MaskQueryParameters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        out += c;
        ++i;
        if (c != '=' || KeyParameterBefore(text, i - 1) == 0) continue;
        std::size_t end = i;
        while (end < text.size() && !EndsValue(text[end])) ++end;
        if (end > i) out.append(kSecretMask);
        i = end;
    }
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// One settings line (without its line end), masked.
std::string MaskSettingsLine(std::string_view line) {
    if (StartsWithNoCase(line, "Password=")) {
        if (line.size() == 9) return std::string(line);
        return std::string(line.substr(0, 9)) + std::string(kSecretMask);
    }
    const std::size_t at = FindNoCase(line, "API Key");
    if (at == std::string_view::npos) return std::string(line);
    const std::size_t valueStart = at + 7 + 1;  // "API Key" and the "=" after it
    // A short key is as secret as a long one: only an empty value stays.
    if (line.size() <= valueStart) return std::string(line);
    return std::string(line.substr(0, valueStart)) + std::string(kSecretMask);
}

}  // namespace

std::string MaskSecretsInUrl(std::string_view text) { return MaskQueryParameters(MaskAuthorizationHeaders(text)); }

std::string MaskKnownSecrets(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out(text);
    // Longest first, so that a secret holding another one is masked whole.
    std::vector<std::string> ordered = secrets;
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const auto& secret : ordered) {
        if (secret.empty()) continue;
        // A secret of a few characters is hidden where it stands on its own;
        // inside a word it is too likely to be a part of that word.
        const bool wholeWordsOnly = secret.size() < kShortSecret;
        std::size_t at = out.find(secret);
        while (at != std::string::npos) {
            const std::size_t end = at + secret.size();
            const bool standsAlone =
                (at == 0 || !IsWordChar(out[at - 1])) && (end >= out.size() || !IsWordChar(out[end]));
            if (wholeWordsOnly && !standsAlone) {
                at = out.find(secret, at + 1);
                continue;
            }
            out.replace(at, secret.size(), kSecretMask);
            at = out.find(secret, at + kSecretMask.size());
        }
    }
    return out;
}

std::string RemoveApiKeys(std::string_view settingsText) {
    const std::string text = ToCrLf(settingsText);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        const bool lastLine = end == std::string::npos;
        if (lastLine) end = text.size();
        out += MaskSettingsLine(std::string_view(text).substr(start, end - start));
        if (lastLine) break;
        out += "\r\n";
        start = end + 2;
    }
    return out;
}

}  // namespace tv
