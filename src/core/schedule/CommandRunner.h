#pragma once
// Runs a system tool (systemctl, crontab) without a shell and waits for it.
// Behind an interface so tests can answer instead of the tools.

#include <string>
#include <vector>

namespace tv {

struct CommandResult {
    int exitCode = -1;   // 127 when the tool could not be started
    std::string output;  // what it wrote to standard output and standard error
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Runs argv[0] (searched in PATH) with the arguments, feeding `input` to
    // its standard input.
    virtual CommandResult Run(const std::vector<std::string>& argv, const std::string& input = {}) = 0;
};

class SystemCommandRunner final : public CommandRunner {
public:
    CommandResult Run(const std::vector<std::string>& argv, const std::string& input = {}) override;
};

}  // namespace tv
