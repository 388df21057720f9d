#pragma once
// Keeps a run's requests within the account's per-minute and per-hour
// limits. One pacer serves every request of a run, the main pass and the
// whole-history pass after it alike, so that the two together never ask
// more often than the account allows.

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>

namespace tv {

struct PacingLimits {
    int perMinute = 0;  // 0: no limit
    int perHour = 0;
};

// A wait for the account's limit: which limit, and how long until the run
// goes on.
struct LimitWait {
    enum class Window { Minute, Hour };
    Window window = Window::Minute;
    int limit = 0;                      // requests allowed per window
    std::chrono::milliseconds wait{0};  // until the next request may go
};

class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit Pacer(PacingLimits limits) : limits_(limits) {}

    // Whether the caller's request may go now (it is then counted), or how
    // long it must wait and for which limit.
    struct Decision {
        std::chrono::milliseconds wait{0};
        LimitWait notice;       // set when wait > 0
        bool announce = false;  // the first caller to meet this wait says so
    };
    Decision TryAcquire() { return TryAcquireAt(Clock::now()); }
    // The same, at a given time (tests).
    Decision TryAcquireAt(Clock::time_point now);

private:
    static constexpr std::chrono::milliseconds kAnnouncedWait{2000};
    static constexpr std::chrono::minutes kSameSpell{1};
    PacingLimits limits_;
    std::mutex mutex_;
    std::deque<Clock::time_point> sent_;
    std::optional<Clock::time_point> announcedResume_;
};

}  // namespace tv
