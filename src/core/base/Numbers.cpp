/*
 * Turns text into numbers with std::from_chars, which ignores the locale, after trimming spaces
 * and tabs and dropping one leading plus that from_chars would refuse. LeadingNumberLength defines
 * the accepted decimal shape of sign, digits, one point and an optional exponent.
 * ParseDecimalNumber uses that shape to keep out the wider from_chars grammar, and
 * LeadingNumberValue parses only that prefix, turning out-of-range results into 0 or the largest
 * double.
 */
#include "base/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only space and tab count as blanks; a trailing newline stays and makes the parse fail.
std::string_view TrimBlanksAround(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// std::from_chars takes no "+": a leading plus is dropped, a plus before a
// minus is not a number.
std::string_view WithoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return {};
    }
    return text;
}

}  // namespace

std::optional<long> ParseWholeNumber(std::string_view text) {
    text = WithoutPlus(TrimBlanksAround(text));
    if (text.empty()) return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text or a value beyond a long gives nothing: "12x" stops early,
    // "99999999999999999999" is out of range.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseDecimalNumber(std::string_view text) {
    text = WithoutPlus(TrimBlanksAround(text));
    // The shape check keeps out texts from_chars would accept, such as "inf" or "nan", whose
    // leading number length is 0.
    if (text.empty() || LeadingNumberLength(text) != text.size()) return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Example: "-1.5e3x" gives 6, the "x" left out; in "1e" the exponent has no digits, so only 1
// counts; "." or "-" alone give 0.
std::size_t LeadingNumberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t start = j;
        while (j < text.size() && IsDigit(text[j])) ++j;
        if (j > start) i = j;
    }
    return i;
}

double LeadingNumberValue(std::string_view text) {
    const std::string_view number = WithoutPlus(text.substr(0, LeadingNumberLength(text)));
    if (number.empty()) return 0.0;
    double value = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    // When the result is out of range, from_chars leaves value unset, so the sign is read from the
    // text: "1e-400" gives 0, "-1e400" the lowest double.
    if (error == std::errc::result_out_of_range) {
        const auto exponent = number.find_first_of("eE");
        const bool tiny =
            exponent != std::string_view::npos && exponent + 1 < number.size() && number[exponent + 1] == '-';
        if (tiny) return 0.0;
        return number.front() == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    if (error != std::errc()) return 0.0;
    return value;
}

std::optional<long> RoundedToLong(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::round(value);
    // 2^63 is exactly representable; every double below it fits a long.
    constexpr double limit = 9223372036854775808.0;
    // -2^63 itself fits a long, hence < for the lower bound; std::round took halves away from
    // zero, so 2.5 became 3.
    if (rounded >= limit || rounded < -limit) return std::nullopt;
    return static_cast<long>(rounded);
}

}  // namespace tv
