#pragma once
// A request limit of an account: its settings key, the value read when the
// key is missing from settings.ini, and the value an emptied limit box on
// the Accounts page stands for. Each service declares its limits in its
// folder; the settings reader and the Accounts page both take their
// fallbacks from those rows, and the value is kept in the service's account
// under the key (ServiceAccount::Limit).

#include <string_view>

namespace tv {

struct RateLimitKey {
    std::string_view name;         // the key in settings.ini
    std::string_view whenMissing;  // read when the key is absent
    long whenEmptyBox;             // an emptied limit box on the Accounts page
};

// What a limit box's text means: its whole number, read by the settings
// reader's rule (base/Numbers.h), or the box's fallback when it holds none
// (empty, or not a number).
long RateLimitFromBox(const RateLimitKey& key, std::string_view text);

}  // namespace tv
