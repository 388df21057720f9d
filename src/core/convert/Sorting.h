#pragma once
// Putting finished output lines in date order. Every line gets the sort key
// of its date (YYYYMMDD); the lines are reordered by key and keep their own
// text, so dates come out exactly as they were written.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

struct QuoteFileLayout;

// One line of the sort with the key of its date; the line is a view into
// the text being sorted.
struct SortSlot {
    std::string key;
    std::string_view line;
    long long number = 0;  // the key's leading number, what the order check compares
};

// Sorts slots first..last by key (binary text comparison), ascending or
// descending: ranges of up to 51 slots by insertion sort (equal keys keep
// their order), longer ranges by quicksort recursing into the smaller part.
void QuickSort(std::vector<SortSlot>& slots, long first, long last, bool ascending, ErrorSink& errors);
long Partition(std::vector<SortSlot>& slots, long first, long last, bool ascending);
void InsertSort(std::vector<SortSlot>& slots, long first, long last, bool ascending);

// What SortDates needs besides the text.
struct DateSortOptions {
    std::string_view dateFormat;  // the output date format
    std::size_t headerLines = 0;  // 1 when the first line is the header text
    std::size_t dateColumn = 0;
    bool ascending = false;
    std::string_view delimiter = ",";
    std::string_view headerText;            // further lines equal to it are dropped
    std::string_view language = "English";  // language of the message
    // The sort key of every line of the text, in order, when the dates are
    // known already; used only when the text has exactly that many lines.
    const std::vector<std::int32_t>* lineKeys = nullptr;
};

// Sorts the CR LF separated lines of text by the date in dateColumn. A text
// already in order stays exactly as it is. A line without the delimiter
// stops the sort (the user is told, unless the line is empty); a line whose
// date is "N/A" is left out of a sorted result.
// A scratch text, when given, takes the sorted lines and then changes place
// with text, so a caller sorting many texts reuses the same two buffers.
void SortDates(std::string& text, const DateSortOptions& options, UserInterface& ui, ErrorSink& errors,
               std::string* scratch = nullptr);

// Sorts a piece of output lines as the settings say (date column from the
// output format, header text, direction, delimiter). True when the text is
// not empty afterwards.
bool SortQuotedata(std::string& text, const Settings& settings, UserInterface& ui, ErrorSink& errors,
                   std::string* scratch = nullptr);

// The same with the layout read once; lineKeys as in DateSortOptions.
bool SortQuotedata(std::string& text, const QuoteFileLayout& layout, UserInterface& ui, ErrorSink& errors,
                   std::string* scratch = nullptr, const std::vector<std::int32_t>* lineKeys = nullptr);

}  // namespace tv
