/*
 * Checks and keeps the base address each offered service is reached at. ServiceBases starts with
 * every offered row's built-in base, and ServiceBasesFromEnvironment replaces a base with the
 * value of the row's host variable once NormaliseServiceBase accepts it. An accepted value is an
 * http or https scheme, then a host of letters, digits, '.', '-' or '_', or a bracketed IPv6
 * literal, then an optional port from 1 to 65535, and at most one trailing slash. A rejected value
 * leaves the built-in base in place and adds a notice that names it.
 */
#include "download/SourceHosts.h"

#include <fmt/format.h>

#include "base/TextLines.h"
#include "download/ServiceProfiles.h"

namespace tv {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        // Only the text is lowered, so the prefix must be passed in lower case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

bool IsValidPort(std::string_view port) {
    // At most five digits keeps the value well inside a long before the range check; "0" and
    // "65536" still fail.
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool IsValidAuthority(std::string_view authority) {
    if (authority.empty()) return false;
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    if (authority.front() == '[') {
        // An IPv6 literal: "[::1]" or "[::1]:8081".
        const auto close = authority.find(']');
        // close < 2 rejects an empty literal "[]". Inside the brackets only hex digits, ':' and
        // '.' are accepted.
        if (close == std::string_view::npos || close < 2) return false;
        for (const char c : authority.substr(1, close - 1))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return false;
        const auto rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            hasPort = true;
            port = rest.substr(1);
        }
        return !hasPort || IsValidPort(port);
    }
    // The split is at the first colon, so a second one ends up in the port and fails the digit
    // check, e.g. "host:80:90".
    const auto colon = authority.find(':');
    if (colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        hasPort = true;
    }
    // Only the first character is checked for '.' or '-'; any later position may hold either.
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (const char c : host)
        if (!IsHostChar(c)) return false;
    return !hasPort || IsValidPort(port);
}

}  // namespace

ServiceBases::ServiceBases() {
    for (const auto& profile : ServiceProfiles())
        if (profile.offered) bases_.emplace_back(profile.source, std::string(profile.defaultBase));
}

std::string ServiceBases::BaseFor(DownloadSource source) const {
    for (const auto& [known, base] : bases_)
        if (known == source) return base;
    return {};
}

void ServiceBases::SetBase(DownloadSource source, std::string base) {
    for (auto& [known, current] : bases_)
        if (known == source) current = std::move(base);
}

std::optional<std::string> NormaliseServiceBase(std::string_view value) {
    value = TrimBlanks(value);
    std::string scheme;
    if (StartsWithNoCase(value, "https://")) {
        scheme = "https://";
    } else if (StartsWithNoCase(value, "http://")) {
        scheme = "http://";
    } else {
        return std::nullopt;
    }
    std::string_view authority = value.substr(scheme.size());
    if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
    if (!IsValidAuthority(authority)) return std::nullopt;
    return scheme + std::string(authority);
}

ServiceBases ServiceBasesFromEnvironment(const EnvironmentLookup& environment, std::vector<std::string>& notices) {
    ServiceBases bases;
    // Without a lookup function the built-in bases stand.
    if (!environment) return bases;
    for (const auto& profile : ServiceProfiles()) {
        if (!profile.offered) continue;
        const std::string variable(profile.hostVariable);
        const char* value = environment(variable.c_str());
        // An unset variable keeps the built-in base without a notice; one that is set but empty
        // fails normalising and gets a notice.
        if (value == nullptr) continue;
        if (auto base = NormaliseServiceBase(value)) {
            bases.SetBase(profile.source, std::move(*base));
            continue;
        }
        notices.push_back(
            fmt::format("The environment variable {} is ignored: it must hold an http or https address with a host and "
                        "an optional port and nothing else, for example http://127.0.0.1:8081. {} is reached at {}.",
                        variable, profile.displayName, bases.BaseFor(profile.source)));
    }
    return bases;
}

}  // namespace tv
