/*
 * Checks one price or volume field against a strict decimal syntax and a magnitude range, and
 * hands back the number as a plain decimal. The three-argument ReadQuoteNumber does the work. It
 * returns a view into the trimmed field when that text can stand as it is, and builds the text in
 * plain only for a leading ".", an exponent or a zero. The two-argument form always ends with the
 * text in plain.
 */
#include "convert/QuoteNumbers.h"

#include <cstddef>

namespace tv {
namespace {

// Digits allowed before the decimal point (below 1e15), and zeros allowed
// between the point and the first significant digit (1e-15 is the smallest
// value); beyond them a value is no price or volume.
constexpr long kMaxWholeDigits = 15;
// pointAt must lie in -14..15. 999999999999999 gives 15 and passes, while 1e15 gives 16; 1e-15
// gives -14 and passes, while 1e-16 gives -15.
constexpr long kMaxLeadingZeroPlaces = 14;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A trailing "\r" is dropped as well, so a field at the end of a CR LF line reads like any other.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

NumberProblem ReadQuoteNumber(std::string_view field, std::string& plain) {
    std::string_view number;
    const NumberProblem problem = ReadQuoteNumber(field, plain, number);
    // When number already views plain nothing is copied; otherwise it views field and is copied
    // in.
    if (problem == NumberProblem::None && number.data() != plain.data()) plain.assign(number);
    return problem;
}

NumberProblem ReadQuoteNumber(std::string_view field, std::string& plain, std::string_view& number) {
    plain.clear();
    number = {};
    const std::string_view text = TrimBlanks(field);
    if (text.empty()) return NumberProblem::Missing;

    // Syntax: [sign] digits [. digits] [e|E [sign] digits].
    std::size_t i = 0;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    const std::size_t wholeStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const std::string_view whole = text.substr(wholeStart, i - wholeStart);
    std::string_view fraction;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        fraction = text.substr(fractionStart, i - fractionStart);
    }
    // A lone sign, a lone ".", or a field starting with "e" has no mantissa digits.
    if (whole.empty() && fraction.empty()) return NumberProblem::NotADecimal;
    const std::size_t mantissaEnd = i;
    bool hasExponent = false;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        hasExponent = true;
        ++i;
        bool exponentNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
        const std::size_t digitsStart = i;
        while (i < text.size() && IsDigit(text[i])) {
            // The cap keeps the long from overflowing on a long run of exponent digits; any
            // exponent that reaches it is out of range anyway.
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');  // far beyond any range
            ++i;
        }
        if (i == digitsStart) return NumberProblem::NotADecimal;
        if (exponentNegative) exponent = -exponent;
    }
    // Anything left over, such as the second "." of "1.2.3" or a thousands separator, refuses the
    // field.
    if (i != text.size()) return NumberProblem::NotADecimal;

    // Where the first significant digit stands: value = 0.d1d2d3... * 10^pointAt.
    std::size_t leadingZeros = 0;
    while (leadingZeros < whole.size() && whole[leadingZeros] == '0') ++leadingZeros;
    if (leadingZeros == whole.size()) {
        std::size_t k = 0;
        while (k < fraction.size() && fraction[k] == '0') ++k;
        if (k == fraction.size()) {
            // Zero, however it is written.
            plain.assign(hasExponent ? std::string_view("0") : text.substr(text[0] == '+' ? 1 : 0));
            number = plain;
            return NumberProblem::None;
        }
        leadingZeros += k;
    }
    // Example: "0.0012" has one leading zero in whole and two more in the fraction, so pointAt = 1
    // - 3 + 0 = -2, that is 0.12 * 10^-2.
    const long pointAt = static_cast<long>(whole.size()) - static_cast<long>(leadingZeros) + exponent;
    if (pointAt > kMaxWholeDigits || pointAt < -kMaxLeadingZeroPlaces) return NumberProblem::OutOfRange;

    if (!hasExponent) {
        if (whole.empty()) {
            // ".5" is written "0.5"
            if (negative) plain.push_back('-');
            plain.append("0.").append(fraction);
            number = plain;
            return NumberProblem::None;
        }
        // The usual case: the number as the field writes it.
        const std::size_t from = text[0] == '+' ? 1 : 0;
        number = text.substr(from, mantissaEnd - from);
        return NumberProblem::None;
    }
    std::string digits;
    digits.reserve(whole.size() + fraction.size());
    digits.append(whole).append(fraction);
    digits.erase(0, leadingZeros);
    // Written out without exponent.
    while (!digits.empty() && digits.back() == '0' && static_cast<long>(digits.size()) > pointAt) digits.pop_back();
    if (negative) plain.push_back('-');
    if (pointAt <= 0) {
        plain.append("0.");
        plain.append(static_cast<std::size_t>(-pointAt), '0');
        plain.append(digits);
    } else if (static_cast<long>(digits.size()) <= pointAt) {
        plain.append(digits);
        plain.append(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        plain.append(digits, 0, static_cast<std::size_t>(pointAt));
        plain.push_back('.');
        plain.append(digits, static_cast<std::size_t>(pointAt), std::string::npos);
    }
    number = plain;
    return NumberProblem::None;
}

}  // namespace tv
