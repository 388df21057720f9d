#pragma once
// The Stop requests of one run. The window makes a new token for every run,
// so a Stop pressed while the run is still being prepared stays with that run
// and is never taken back by the run itself. A signal handler may call
// Request(): it only stores to lock-free atomics.
//
// Two flags, because Stop means two things over a run's life: the first
// Stop ends the fetching for good; when the person then chooses to save what
// came, the writing goes on until Stop is pressed again.

#include <atomic>

namespace tv {

class StopToken {
public:
    StopToken() = default;
    StopToken(const StopToken&) = delete;
    StopToken& operator=(const StopToken&) = delete;

    // The Stop button, Exit, or SIGINT/SIGTERM.
    void Request() noexcept {
        fetching_.store(true);
        writing_.store(true);
    }

    // True once Stop was requested (or the run stopped its own fetching).
    bool Requested() const noexcept { return fetching_.load(); }

    // The person chose to save what was fetched after a stop: the writing
    // runs until the next Request(). The fetching stays stopped.
    void KeepWriting() noexcept { writing_.store(false); }

    // What the transfers watch; the run also sets it itself when going on
    // fetching would only cost the allowance (the raw file cannot be written).
    std::atomic<bool>& FetchingFlag() noexcept { return fetching_; }
    // What the writers of the output files watch.
    std::atomic<bool>& WritingFlag() noexcept { return writing_; }

private:
    static_assert(std::atomic<bool>::is_always_lock_free, "Request() is called from signal handlers");
    std::atomic<bool> fetching_{false};
    std::atomic<bool> writing_{false};
};

}  // namespace tv
