#pragma once
// The offer to mail an error entry to the maker: a mailto link that the
// user's mail program opens; nothing is sent without the user.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/ErrorEntry.h"

namespace tv {

// Who receives mailed errors. Configuration values; the defaults are neutral.
struct SupportContact {
    std::string email = "support@tallyvane.invalid";
    std::string givenName = "Tallyvane support";
    std::string website = "https://tallyvane.invalid";
};

// Links longer than this are cut: mail programs and the desktop's opener
// refuse very long command lines.
inline constexpr std::size_t kDefaultMaxMailLinkLength = 32000;

// Percent-encodes every byte except letters, digits and "-._~" (RFC 3986
// unreserved characters); CR LF thus becomes "%0D%0A".
std::string PercentEncode(std::string_view text);

// "mailto:<address>?subject=<subject>&body=<greeting and entry>", subject and
// body percent-encoded, in Dutch when the interface language is Dutch.
// When the link would be longer than maxLength, the entry is cut and marked.
std::string MakeErrorMailLink(std::string_view entry, const SupportContact& contact, const ProgramVersion& version,
                              std::string_view language, std::size_t maxLength = kDefaultMaxMailLinkLength);

}  // namespace tv
