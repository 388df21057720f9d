#pragma once
// Typed progress of a download run, for a window that wants more than the
// ready-made activity line: which phase, which fund out of how many, what
// became of it, and until when the run waits for the account's limit.

#include <chrono>
#include <cstddef>
#include <string>

namespace tv {

// What became of one fund.
enum class FundResult {
    Written,       // quotes arrived and went into a file
    NoData,        // the service answered, but there were no quotes in the range
    ServiceError,  // no answer, or the service failed: worth trying again; reason says why
    Refused,       // the service refused the key, the plan or the used-up allowance; reason says why
    NotRequested,  // the allowance was used up before its turn
    Stopped,       // the run was stopped before its turn
    NotWritten,    // quotes arrived, but their file could not be written (full disk, folder); reason says why
};

struct RunProgress {
    enum class Phase {
        Downloading,      // a fund's answer was handled: fund, funds, fundText and result are set
        WaitingForLimit,  // the account's limit holds the next request until resumeAt
        Converting,       // writing the output files
        Finished,         // the run has ended
    };
    Phase phase = Phase::Downloading;
    std::size_t fund = 0;                     // 1 for the first fund of the list
    std::size_t funds = 0;                    // funds in this run
    std::string fundText;                     // "name,code"
    FundResult result = FundResult::Written;  // of that fund, as far as the download goes
    std::chrono::system_clock::time_point resumeAt{};
};

}  // namespace tv
