#pragma once
// What the conversion of one fund's answer left out, for the run report:
// service lines whose prices or volume are no usable number (with the date
// and why), and lines that repeat a date the fund already has.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/QuoteNumbers.h"

namespace tv {

struct LeftOutLine {
    std::string date;   // the line's date as the service wrote it ("YYYY-MM-DD" where it could be read)
    std::string field;  // "open", "high", "low", "close" or "volume"
    NumberProblem problem = NumberProblem::NotADecimal;
    std::string value;  // the field as sent, shortened
};

struct ConversionNotes {
    // Every left-out line is counted; the first ones are kept with their
    // date and reason, so that an answer of a million bad lines stays small.
    static constexpr std::size_t kKeptLeftOut = 100;

    std::size_t linesLeftOut = 0;
    std::vector<LeftOutLine> leftOut;
    std::size_t duplicatesDropped = 0;  // lines of a date the fund already had

    void AddLeftOut(LeftOutLine line) {
        ++linesLeftOut;
        if (leftOut.size() < kKeptLeftOut) leftOut.push_back(std::move(line));
    }
    void Add(const ConversionNotes& other) {
        for (const auto& line : other.leftOut) AddLeftOut(line);
        linesLeftOut += other.linesLeftOut - other.leftOut.size();
        duplicatesDropped += other.duplicatesDropped;
    }
    bool Empty() const { return linesLeftOut == 0 && duplicatesDropped == 0; }
};

}  // namespace tv
