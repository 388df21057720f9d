/*
 * Finds a key's value among settings lines split on a delimiter, and converts stored texts:
 * Booleans by word or by number through ParseDecimalNumber, numbers by the leading number that
 * LeadingNumberValue reads, clamped and rounded for a long.
 */
#include "base/SettingsValues.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "base/Numbers.h"

namespace tv {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

bool ReadSettings(const std::vector<std::string>& lines, std::string_view key, std::string_view delimiter,
                  std::string& value, std::size_t& lineIndex) {
    // value is emptied first, so it is empty on every false return; lineIndex is written only on
    // success.
    value.clear();
    if (lines.empty() || key.empty() || delimiter.empty()) return false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const auto first = line.find(delimiter);
        if (first == std::string_view::npos || line.substr(0, first) != key) continue;
        const auto start = first + delimiter.size();
        const auto second = line.find(delimiter, start);
        // With "a=b=c" and key "a" the value is "b"; with "a=b" no second delimiter is found and
        // the rest, "b", is taken. The key must match exactly: "a =b" is not key "a".
        value = std::string(line.substr(start, second == std::string_view::npos ? second : second - start));
        lineIndex = i;
        return true;
    }
    return false;
}

bool ReadSettings(const std::vector<std::string>& lines, std::string_view key, std::string& value) {
    std::size_t ignored = 0;
    return ReadSettings(lines, key, "=", value, ignored);
}

std::optional<bool> TextToBool(std::string_view text) {
    const std::string_view trimmed = TrimSpaces(text);
    if (EqualsIgnoreCase(trimmed, "True")) return true;
    if (EqualsIgnoreCase(trimmed, "False")) return false;
    // Any decimal number counts: "-1" and "0.5" give true, "0" and "0.0" false, "yes" nothing.
    const auto number = ParseDecimalNumber(trimmed);
    if (!number) return std::nullopt;
    return *number != 0.0;
}

double NumericPrefix(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return LeadingNumberValue(text);
}

long NumericPrefixLong(std::string_view text) {
    const double value = NumericPrefix(text);
    // Clamped before lround, which has no defined result outside a long; the largest long becomes
    // 2^63 as a double, so >= catches it. Example: "1e30" gives the largest long, "2.5" gives 3.
    if (value >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
    if (value <= static_cast<double>(std::numeric_limits<long>::min())) return std::numeric_limits<long>::min();
    return std::lround(value);
}

}  // namespace tv
