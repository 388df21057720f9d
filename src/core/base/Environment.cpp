/*
 * Hands out the process environment through std::getenv as an EnvironmentLookup.
 */
#include "base/Environment.h"

#include <cstdlib>

namespace tv {

EnvironmentLookup ProcessEnvironment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

}  // namespace tv
