#pragma once
// Reading a price or a volume as a service sent it. Only a finite decimal
// number becomes part of a quote line: "NaN", "inf", hexadecimal floats,
// "1.2.3", thousands separators and empty fields are refused, and so are
// values no price or volume can have (1e308, 1e-320), because a file full of
// 309-digit numbers helps no program that reads it.

#include <string>
#include <string_view>

namespace tv {

enum class NumberProblem {
    None,
    Missing,      // empty, or only blanks
    NotADecimal,  // anything but [sign] digits [. digits] [e [sign] digits]
    OutOfRange,   // 1e15 or more, or closer to zero than 1e-15 (and not zero)
};

// Reads one price or volume field (blanks around it allowed, quotes already
// taken off). On success `plain` is the number as a plain decimal: a number
// without exponent as it came (only a leading "+" dropped), one with an
// exponent written out ("1.5e3" -> "1500").
NumberProblem ReadQuoteNumber(std::string_view field, std::string& plain);
// The same without a copy where the field holds the plain decimal as it is:
// number is then a view into field; otherwise plain holds it and number
// views plain. For a reader that runs for every number of a large answer.
NumberProblem ReadQuoteNumber(std::string_view field, std::string& plain, std::string_view& number);

}  // namespace tv
