#pragma once
// Shutting the computer down after a run. The program only asks the
// operating system for an orderly shut-down (on Linux: systemd-logind); it
// never closes, signals or terminates other programs. The desktop and the
// system close them the way they close them at any shut-down.

#include <string>

namespace tv {

// The three outcome codes the caller shows a message for.
enum class ShutDownOutcome {
    Started = 0,     // the system accepted the request
    NotAllowed = 1,  // this user may not shut the system down
    Refused = 2,     // the request was refused or failed; `reason` says why
};

struct ShutDownResult {
    ShutDownOutcome outcome = ShutDownOutcome::Refused;
    std::string reason;  // the system's own words, for the message of a refusal
};

class SystemShutDown {
public:
    virtual ~SystemShutDown() = default;
    // Asks for a shut-down without asking the person for a password.
    virtual ShutDownResult ShutDown() = 0;
};

}  // namespace tv
