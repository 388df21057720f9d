#pragma once
// Everything one data service is, as the registry lists it: its profile row
// (names, account, host, requests, answers, usage), its converters, its
// ticker search, its fields on the Accounts page and its keys in
// settings.ini. Each service folder under download/services/ fills one of
// these.

#include "convert/ServiceConverters.h"
#include "download/ServiceProfiles.h"
#include "download/services/AccountFields.h"
#include "download/services/TickerSearchParts.h"
#include "model/ServiceSettingsKeys.h"

namespace tv {

struct Service {
    const ServiceProfile& profile;
    const ServiceConverters& converters;
    const TickerSearchParts* search;  // nullptr: the service offers no ticker search
    const AccountFields& accounts;
    std::span<const ServiceSettingsKey> settingsKeys;
};

}  // namespace tv
