#include "download/Pacer.h"

namespace tv {

Pacer::Decision Pacer::TryAcquireAt(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    while (!sent_.empty() && now - sent_.front() >= std::chrono::hours(1)) sent_.pop_front();
    const auto waitFor = [&](int limit, Clock::duration window) -> Clock::duration {
        if (limit <= 0 || sent_.size() < static_cast<std::size_t>(limit)) return {};
        const auto oldestInWindow = sent_[sent_.size() - static_cast<std::size_t>(limit)];
        const auto freeAt = oldestInWindow + window;
        return freeAt > now ? freeAt - now : Clock::duration{};
    };
    const auto minuteWait = waitFor(limits_.perMinute, std::chrono::minutes(1));
    const auto hourWait = waitFor(limits_.perHour, std::chrono::hours(1));
    Decision decision;
    if (minuteWait <= Clock::duration{} && hourWait <= Clock::duration{}) {
        sent_.push_back(now);
        return decision;
    }
    const bool hourly = hourWait > minuteWait;
    decision.wait = std::chrono::ceil<std::chrono::milliseconds>(hourly ? hourWait : minuteWait);
    decision.notice.window = hourly ? LimitWait::Window::Hour : LimitWait::Window::Minute;
    decision.notice.limit = hourly ? limits_.perHour : limits_.perMinute;
    decision.notice.wait = decision.wait;
    // Every worker meets the same wait, and the window slides on by one
    // request at a time: a wait that ends within a minute of the one
    // already announced belongs to it. Short waits are not worth a word.
    const auto resumeAt = now + decision.wait;
    if (decision.wait >= kAnnouncedWait && (!announcedResume_ || resumeAt > *announcedResume_ + kSameSpell)) {
        announcedResume_ = resumeAt;
        decision.announce = true;
    }
    return decision;
}

}  // namespace tv
