#pragma once
// The data service a download comes from, by the id its folder under
// download/services/ gives it (each service header defines its constant,
// k<Name>Source). What the program knows about each service
// stands in its profile row (download/ServiceProfiles.h); this layer only
// carries the id, so it never names a service.

#include <compare>
#include <string_view>

namespace tv {

struct DownloadSource {
    std::string_view id;  // empty: no source chosen

    static const DownloadSource None;

    friend constexpr bool operator==(DownloadSource a, DownloadSource b) { return a.id == b.id; }
    friend constexpr auto operator<=>(DownloadSource a, DownloadSource b) { return a.id <=> b.id; }
};

inline constexpr DownloadSource DownloadSource::None{};

}  // namespace tv
