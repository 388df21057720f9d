#pragma once
// Reading values out of the lines of settings.ini: the key lookup and the
// conversions of stored texts to Booleans and numbers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// Looks up key in the settings lines: the first line whose text before the
// first delimiter equals key exactly. value is the text between the first
// and the second delimiter. False (and an empty value) when not found, when
// there are no lines, or key or delimiter is empty. Every line is looked at,
// however many there are: the size of what is read is bounded by the reader.
bool ReadSettings(const std::vector<std::string>& lines, std::string_view key, std::string_view delimiter,
                  std::string& value, std::size_t& lineIndex);
bool ReadSettings(const std::vector<std::string>& lines, std::string_view key, std::string& value);

// Text to Boolean as stored settings have always been read: "True" and
// "False" (any case, blanks around ignored) and any number (0 is False,
// every other number True, so "-1" is True). Nothing for any other text.
std::optional<bool> TextToBool(std::string_view text);

// The numeric value of the text's leading number, leading blanks ignored;
// 0 when the text does not start with a number ("12abc" gives 12).
double NumericPrefix(std::string_view text);
long NumericPrefixLong(std::string_view text);

}  // namespace tv
