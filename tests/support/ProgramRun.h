#pragma once
// Runs a program as a separate process with its own environment and
// captures what it prints, for tests of the built programs.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace tv::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs program with args and exactly the given environment (nothing is
// inherited), standard input empty. Gives up after timeoutSeconds.
// fileSizeLimit > 0 caps the size of every file the program writes, as a
// full disk would.
ProgramResult RunProgramWith(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& environment, int timeoutSeconds = 120,
                             const std::function<void(pid_t)>& onStart = {}, long long fileSizeLimit = 0);

// The environment of a program run in a scratch home: HOME, a plain PATH,
// an English locale and TMPDIR inside the home (created here), with the
// variables of each map in turn over them (the service imitation's hosts,
// a test's own).
std::map<std::string, std::string> ScratchHomeEnvironment(
    const std::filesystem::path& home, std::initializer_list<std::map<std::string, std::string>> over = {});

}  // namespace tv::test
