/*
 * Folds a fund's intraday bars into one daily quote line for the newest date seen. Add keeps dates
 * and time stamps as text, starts over when a newer date arrives and ignores older ones, and
 * tracks high, low and volume as numbers beside the text written out. TakeLine formats the line
 * through AppendStandardQuote and clears the state, so bars added afterwards build a new day.
 */
#include "convert/DailyBar.h"

#include <charconv>

#include <fmt/format.h>

#include "convert/StandardText.h"

namespace tv {
namespace {

// Strips blanks and double quotes at both ends and a carriage return at the end, so quoted fields
// and CRLF line ends still read as numbers.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '"')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '"' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// True only when the whole trimmed text is a number: "12.5x" or an empty field fails instead of
// reading as 12.5 or 0.
bool ReadNumber(std::string_view text, double& value) {
    text = Trimmed(text);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

bool ReadWhole(std::string_view text, long long& value) {
    text = Trimmed(text);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

void DailyBarOfNewestDate::Start(std::string_view timestamp, std::string_view date) {
    *this = DailyBarOfNewestDate{};
    date_.assign(date);
    firstTime_.assign(timestamp);
    lastTime_.assign(timestamp);
}

void DailyBarOfNewestDate::Add(std::string_view timestamp, std::string_view open, std::string_view high,
                               std::string_view low, std::string_view close, std::string_view volume) {
    timestamp = Trimmed(timestamp);
    // The date is the text before the first blank or 'T', so both "YYYY-MM-DD hh:mm" and
    // "YYYY-MM-DDThh:mm" stamps give the day alone.
    const std::string_view date = timestamp.substr(0, timestamp.find_first_of(" T"));
    if (date.empty()) return;
    // "YYYY-MM-DD" texts sort as their dates; so do the time stamps of one day.
    if (date_.empty() || date > date_) {
        // Start resets every field, so a newer date drops everything gathered before and only the
        // newest day's bars make the line.
        Start(timestamp, date);
        open_.assign(open);
        close_.assign(close);
    } else if (date < date_) {
        // A bar of an older date changes nothing, not even high, low or volume.
        return;
    } else {
        if (timestamp < firstTime_) {
            firstTime_.assign(timestamp);
            open_.assign(open);
        }
        // With >=, a later-added bar with the same time stamp supplies the close.
        if (timestamp >= lastTime_) {
            lastTime_.assign(timestamp);
            close_.assign(close);
        }
    }
    double value = 0;
    if (ReadNumber(high, value) && (!haveHigh_ || value > highValue_)) {
        highValue_ = value;
        high_.assign(Trimmed(high));
        haveHigh_ = true;
    }
    if (ReadNumber(low, value) && (!haveLow_ || value < lowValue_)) {
        lowValue_ = value;
        low_.assign(Trimmed(low));
        haveLow_ = true;
    }
    long long whole = 0;
    // The volume stays an exact integer sum while every volume parses as a whole number; one
    // fractional volume such as 1.5 switches the output to the double sum, which has counted every
    // volume.
    if (ReadWhole(volume, whole)) {
        wholeVolume_ += whole;
        volume_ += static_cast<double>(whole);
        haveVolume_ = true;
    } else if (ReadNumber(volume, value)) {
        volume_ += value;
        volumeWhole_ = false;
        haveVolume_ = true;
    }
}

void DailyBarOfNewestDate::TakeLine(std::string& out) {
    if (date_.empty()) return;
    std::string volume;
    if (haveVolume_) volume = volumeWhole_ ? std::to_string(wholeVolume_) : fmt::format("{}", volume_);
    AppendStandardQuote(out, date_, open_, high_, low_, close_, volume);
    *this = DailyBarOfNewestDate{};
}

}  // namespace tv
