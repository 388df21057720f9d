#pragma once
// Numbers in texts from files and the command line. They are read and
// written the same way in every locale: a window program runs with the
// user's locale, and a Dutch user has a decimal comma that must never turn
// "0.5" into 0. Nothing here throws.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// A whole number filling the text (blanks around it and a leading "+" are
// allowed). Nothing when the text is no whole number or does not fit a long.
std::optional<long> ParseWholeNumber(std::string_view text);

// A decimal number with a decimal point filling the text (blanks around it,
// a sign and an exponent allowed). Nothing when the text is no such number
// or is out of the range of a double.
std::optional<double> ParseDecimalNumber(std::string_view text);

// Length of the decimal number at the start of text (sign, digits, one
// point, exponent); 0 when the text does not start with one.
std::size_t LeadingNumberLength(std::string_view text);

// The value of the decimal number at the start of text; 0 when there is
// none. A number beyond the range of a double gives the largest double of
// its sign, one too close to zero gives 0.
double LeadingNumberValue(std::string_view text);

// A long when a double holds a whole number that fits; nothing when
// it does not fit.
std::optional<long> RoundedToLong(double value);

}  // namespace tv
