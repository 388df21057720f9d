#include "model/RateLimits.h"

#include <charconv>

namespace tv {

long RateLimitFromBox(const RateLimitKey& key, std::string_view text) {
    // Read as the window reads a number box: blanks around it and a leading
    // "+" are allowed, anything else makes it no number.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return key.whenEmptyBox;
    return value;
}

}  // namespace tv
