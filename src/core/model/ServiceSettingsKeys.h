#pragma once
// The settings.ini keys of the data services' accounts: API key, request
// limits, usage counters, paid plan. Each service declares its own rows in
// its folder; the service registry gathers them (it defines
// ServiceSettingsKeys()), and the settings-key table places them among the
// program's own keys in the order settings.ini has always had.

#include <span>
#include <string_view>

#include "model/SettingsKeys.h"

namespace tv {

// Where a service's key stands in settings.ini: with the accounts (after
// the file-name keys), or with the counters the program keeps (after
// DlSource).
enum class SettingsBlock { Accounts, Counters };

// How a usage count ages once the counters were saved: not at all, after an
// hour, or when a new day has begun.
enum class CountReset { Never, AfterAnHour, NewDay };

struct ServiceSettingsKey {
    DownloadSource source;
    SettingsBlock block;
    int order;  // its place in its block, across the services
    SettingsKey key;
    // Its line in a fresh settings file and that line's place among the
    // services' lines there; 0: a fresh file does not have it.
    int freshOrder = 0;
    std::string_view freshValue{};
    // For the row of a usage count: when it starts at 0 again.
    CountReset reset = CountReset::Never;
};

// Every service's rows. Defined by the service registry.
std::span<const ServiceSettingsKey> ServiceSettingsKeys();

// The writing rule of the time the counters were saved: the save at exit
// stamps the time of that save.
std::string WriteCountersSavedAt(const SettingsWriteState& state);

}  // namespace tv
