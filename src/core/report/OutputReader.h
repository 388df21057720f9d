#pragma once
// Reads a quote file the program wrote back into standard quote lines, with
// the layout it was written in: columns of the output format, date format,
// delimiter, decimal sign and header. It is the inverse of the writer, so the
// quote checks and the chart see exactly what the user's program will import.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/Dates.h"
#include "convert/OutputLayout.h"
#include "model/Settings.h"

namespace tv {

struct FundQuotes {
    std::string code;  // empty when the layout has no code column
    std::string name;  // empty when the layout has no name column
    // "YYYY-MM-DD,open,high,low,close,close,volume", in file order. A layout
    // without open, high or low gives the close there; without volume, "0".
    std::vector<std::string> lines;
};

struct ReadBackResult {
    std::vector<FundQuotes> funds;  // one per code (or name) in order of first appearance
    std::size_t unreadable = 0;     // lines that are neither the header nor a quote
    bool layoutReadable = true;     // false: the output format has no date or no close column
};

// The dates of the files one thread reads back, kept from file to file: the
// files of one run share their dates, so each is converted once.
class ReadBackDates {
public:
    explicit ReadBackDates(const Settings& settings);
    explicit ReadBackDates(const QuoteFileLayout& layout);
    // The date as "YYYY-MM-DD"; false when it is not a date of the format.
    bool Iso(std::string_view date, std::string& iso);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    DateConverter converter_;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> known_;  // "" for no date
};

ReadBackResult ReadOutputFile(std::string_view text, const Settings& settings);
ReadBackResult ReadOutputFile(std::string_view text, const Settings& settings, ReadBackDates& dates);
// The same with the layout read once (the dates must be of the same layout).
ReadBackResult ReadOutputFile(std::string_view text, const QuoteFileLayout& layout, ReadBackDates& dates);

// Reads the lines as ReadOutputFile does but keeps none: every quote is
// handed to onQuote in file order, with the code and name its line holds
// and its standard line; the views are valid during the call only. Returns
// the number of unreadable lines; layoutReadable as in ReadBackResult.
using QuoteLineSink = std::function<void(std::string_view code, std::string_view name, std::string_view standardLine)>;
std::size_t ReadOutputLines(std::string_view text, const QuoteFileLayout& layout, ReadBackDates& dates,
                            const QuoteLineSink& onQuote, bool* layoutReadable = nullptr);

}  // namespace tv
