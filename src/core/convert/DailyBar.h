#pragma once
// One daily bar made from a fund's intraday bars: the bars of the newest
// date only, with the open of its first bar, the highest high, the lowest
// low, the close of its last bar and the summed volume. Latest quotes that
// come as intraday bars still give one line a day.

#include <string>
#include <string_view>

namespace tv {

class DailyBarOfNewestDate {
public:
    // One bar; timestamp is "YYYY-MM-DD" optionally followed by a blank and
    // the time of day. Bars may come in any order.
    void Add(std::string_view timestamp, std::string_view open, std::string_view high, std::string_view low,
             std::string_view close, std::string_view volume);

    bool Empty() const { return date_.empty(); }

    // Appends the standard quote line of the bars added so far and starts over.
    void TakeLine(std::string& out);

private:
    void Start(std::string_view timestamp, std::string_view date);

    std::string date_;
    std::string firstTime_, lastTime_;
    std::string open_, close_, high_, low_;
    double highValue_ = 0, lowValue_ = 0;
    bool haveHigh_ = false, haveLow_ = false;
    long long wholeVolume_ = 0;
    double volume_ = 0;
    bool volumeWhole_ = true, haveVolume_ = false;
};

}  // namespace tv
