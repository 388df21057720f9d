#pragma once
// Collects fund header lines and standard quote lines as the converters make
// them. Normally every line stays where it came; with all output in one file
// each fund's lines are grouped under their header in the wanted date order.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "convert/ConversionNotes.h"

namespace tv {

class StandardTextBuilder {
public:
    // notes (optional) receives what was left out.
    StandardTextBuilder(bool allInOne, bool ascendingDates, bool sourceAscending, std::size_t sizeHint,
                        ConversionNotes* notes = nullptr);

    // A fund header line: the next lines belong to a new fund.
    void Header(std::string_view line);
    // A quote line as it is to stand. A fund keeps one line per date, the
    // first, as the date filter of a list download does; later lines of a
    // date it already has are dropped and counted.
    void Data(std::string_view line);
    // One quote from a service's fields: made into a standard quote line
    // (AppendStandardQuote) and added as Data. A line whose prices or volume
    // are no usable number is left out and noted with its date and why.
    void Quote(std::string_view date, std::string_view open, std::string_view high, std::string_view low,
               std::string_view close, std::string_view volume);
    // True when every price and the volume are usable numbers; otherwise
    // the line is noted as left out.
    bool NumbersUsable(std::string_view date, std::string_view open, std::string_view high, std::string_view low,
                       std::string_view close, std::string_view volume);
    // Notes a service line that is left out.
    void LeftOut(std::string_view date, LeftOutLine why);
    // The standard quote text, without empty lines and line breaks at the ends.
    std::string Finish();

    // Reusable space for building one line.
    std::string scratch;

private:
    void CloseBlock();
    bool FirstOfItsDate(std::string_view line);

    bool allInOne_, ascendingDates_, sourceAscending_;
    bool haveBlock_ = false;
    std::string out_;
    std::string header_;
    std::string block_;
    ConversionNotes* notes_;
    // The dates the current fund has: "YYYY-MM-DD" of the years a bit map
    // covers as a bit each (one look per line, no table to grow), other
    // "YYYY-MM-DD" as a number, the rest as text.
    std::vector<std::uint64_t> isoDateBits_;
    std::vector<std::uint32_t> isoDateBitsSet_;  // the words of isoDateBits_ in use, to clear them
    std::unordered_set<std::uint32_t> isoDates_;
    std::unordered_set<std::string> otherDates_;
};

// The standard date of a service's date field: the part before the first
// blank or "T" ("2020-12-30 16:00:00 -05:00" gives 2020-12-30); a field of
// nine or more digits is a Unix time stamp and gives its UTC date.
void AppendStandardDate(std::string& out, std::string_view field);

// One standard quote line from a service's fields: the standard date, the
// four prices as plain decimals through NormaliseDecimals, the close once
// more, the volume as a plain decimal. False, with out unchanged and the
// first unusable field in why (when given), when a price or the volume is no
// finite decimal number fit to write (ReadQuoteNumber).
bool AppendStandardQuote(std::string& out, std::string_view date, std::string_view open, std::string_view high,
                         std::string_view low, std::string_view close, std::string_view volume,
                         LeftOutLine* why = nullptr);

}  // namespace tv
