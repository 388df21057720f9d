#pragma once
// Keeps secrets (API keys, the proxy password) out of everything the program
// writes or shows: the error log, terminal lines, messages.

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// What every hidden secret is replaced by.
inline constexpr std::string_view kSecretMask = "********";

// Replaces the values of the key parameters of the services' URLs (token,
// apikey, api_token, access_key, api_key; any case) and the value of an
// "Authorization: Token ..." header with the mask. Works on any text that may
// hold a URL or a request header, such as an error description.
std::string MaskSecretsInUrl(std::string_view text);

// Replaces every occurrence of each known secret value with the mask. A value
// of fewer than four characters is replaced where it stands as a word of its
// own (not inside a longer word, which it would garble); empty values are
// skipped.
std::string MaskKnownSecrets(std::string_view text, const std::vector<std::string>& secrets);

// Masks the settings text for the error log. Line ends are made CR LF first.
// In a line holding "API Key" (any case), "API Key" and the one character
// after it (the "=") stay and the value becomes the mask whatever its length;
// only an empty value stays. The same holds for the value of a "Password="
// line.
std::string RemoveApiKeys(std::string_view settingsText);

}  // namespace tv
