#pragma once
// Access to environment variables through a function, so tests can give
// their own values.

#include <functional>

namespace tv {

// Reads an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The process's own environment.
EnvironmentLookup ProcessEnvironment();

}  // namespace tv
