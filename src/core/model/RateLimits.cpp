#include "model/RateLimits.h"

#include "base/Numbers.h"

namespace tv {

long RateLimitFromBox(const RateLimitKey& key, std::string_view text) {
    // The settings reader's own whole-number rule (blanks around it and a
    // leading "+" allowed), so a box and settings.ini read a number alike.
    return ParseWholeNumber(text).value_or(key.whenEmptyBox);
}

}  // namespace tv
