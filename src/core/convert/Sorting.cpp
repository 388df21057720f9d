#include "convert/Sorting.h"

#include <algorithm>
#include <utility>

#include "base/LargeText.h"
#include "base/TextLines.h"
#include "convert/Dates.h"
#include "convert/OutputLayout.h"
#include "convert/TextScan.h"
#include "convert/TextSteps.h"
#include "i18n/Language.h"

namespace tv {
namespace {

constexpr long kInsertSortLimit = 50;

}  // namespace

void InsertSort(std::vector<SortSlot>& slots, long first, long last, bool ascending) {
    for (long k = first + 1; k <= last; ++k) {
        SortSlot moving = std::move(slots[static_cast<std::size_t>(k)]);
        long j = k - 1;
        while (j >= first) {
            const std::string& key = slots[static_cast<std::size_t>(j)].key;
            const bool shift = ascending ? key > moving.key : key < moving.key;
            if (!shift) break;
            slots[static_cast<std::size_t>(j + 1)] = std::move(slots[static_cast<std::size_t>(j)]);
            --j;
        }
        slots[static_cast<std::size_t>(j + 1)] = std::move(moving);
    }
}

long Partition(std::vector<SortSlot>& slots, long first, long last, bool ascending) {
    const std::string pivot = slots[static_cast<std::size_t>(first + (last - first) / 2)].key;
    long i = first - 1;
    long j = last + 1;
    while (true) {
        do {
            --j;
        } while (ascending ? slots[static_cast<std::size_t>(j)].key > pivot
                           : slots[static_cast<std::size_t>(j)].key < pivot);
        do {
            ++i;
        } while (ascending ? slots[static_cast<std::size_t>(i)].key < pivot
                           : slots[static_cast<std::size_t>(i)].key > pivot);
        if (i >= j) return j;
        std::swap(slots[static_cast<std::size_t>(i)], slots[static_cast<std::size_t>(j)]);
    }
}

void QuickSort(std::vector<SortSlot>& slots, long first, long last, bool ascending, ErrorSink& errors) {
    Trap trap{"Sort.QuickSort"};
    GuardedVoid(errors, trap, [&] {
        while (first < last) {
            if (last - first <= kInsertSortLimit) {
                InsertSort(slots, first, last, ascending);
                return;
            }
            const long p = Partition(slots, first, last, ascending);
            // Recurse into the smaller part, loop on the larger one.
            if (last - p < p - first) {
                QuickSort(slots, p + 1, last, ascending, errors);
                last = p;
            } else {
                QuickSort(slots, first, p, ascending, errors);
                first = p + 1;
            }
        }
    });
}

void SortDates(std::string& text, const DateSortOptions& options, UserInterface& ui, ErrorSink& errors,
               std::string* scratch) {
    Trap trap{"CheckDat.SortDates"};
    GuardedVoid(errors, trap, [&] {
        trap.checkpoint = 5;
        TrimBlankLines(text, true, true);
        if (text.empty() || options.delimiter.empty()) return;
        std::vector<std::string_view> lines;
        SplitFields(text, std::string_view("\r\n"), lines);
        if (lines.size() <= options.headerLines) return;

        trap.checkpoint = 10;
        std::vector<SortSlot> slots;
        slots.reserve(lines.size() - options.headerLines);
        const DateKeyReader keys(options.dateFormat);
        const std::vector<std::int32_t>* known =
            options.lineKeys != nullptr && options.lineKeys->size() == lines.size() ? options.lineKeys : nullptr;
        bool droppedSome = false;
        for (std::size_t i = options.headerLines; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            if (line.find(options.delimiter) == std::string_view::npos) {
                if (!TrimBlanks(line).empty()) {
                    const LanguageTable table(options.language);
                    ui.ShowMessage(table.Line(TextId::IncompatibleDelimiter) + std::string(options.delimiter) +
                                   table.Line(TextId::IncompatibleDelimiterEnd));
                }
                return;
            }
            // A repeated header line (the header text of the settings) is
            // no quote; it is left out of the sorted lines.
            if (!options.headerText.empty() && TrimBlanks(line) == TrimBlanks(options.headerText)) {
                droppedSome = true;
                continue;
            }
            // Known keys become text only when the lines must be sorted.
            if (known != nullptr) {
                slots.push_back({std::string(), line, (*known)[i]});
                continue;
            }
            std::string key = keys.Key(TrimBlanks(NthField(line, options.delimiter, options.dateColumn)), errors);
            if (key.empty()) {
                droppedSome = true;
                continue;
            }
            const long long number = LeadingNumber(key);
            slots.push_back({std::move(key), line, number});
        }

        trap.checkpoint = 15;
        // Services send their days in one order or the other: lines already
        // in order stay, lines strictly the other way round are reversed, and
        // only a mixed order is sorted.
        bool needsSort = false;
        bool strictlyReversed = slots.size() > 1;
        for (std::size_t i = 1; i < slots.size() && (!needsSort || strictlyReversed); ++i) {
            const long long before = slots[i - 1].number;
            const long long after = slots[i].number;
            if (options.ascending ? after < before : after > before) needsSort = true;
            if (options.ascending ? !(after < before) : !(after > before)) strictlyReversed = false;
        }
        if (!needsSort && !droppedSome) return;

        trap.checkpoint = 20;
        if (needsSort && strictlyReversed)
            std::reverse(slots.begin(), slots.end());
        else if (needsSort) {
            if (known != nullptr)
                for (SortSlot& slot : slots) slot.key = std::to_string(slot.number);
            QuickSort(slots, 0, static_cast<long>(slots.size()) - 1, options.ascending, errors);
        }
        std::string own;
        std::string& sorted = scratch != nullptr ? *scratch : own;
        sorted.clear();
        ReserveText(sorted, text.size());
        if (options.headerLines == 1) {
            sorted.append(lines[0]);
            sorted.append("\r\n");
        }
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (i > 0) sorted.append("\r\n");
            sorted.append(slots[i].line);
        }
        while (sorted.size() >= 2 && sorted[0] == '\r' && sorted[1] == '\n') sorted.erase(0, 2);
        text.swap(sorted);
    });
}

bool SortQuotedata(std::string& text, const Settings& settings, UserInterface& ui, ErrorSink& errors,
                   std::string* scratch) {
    // A layout that cannot be read has been reported by the conversion; its
    // lines are left as they are.
    const LayoutReading reading = ReadQuoteFileLayout(settings);
    if (!reading.layout) {
        if (text.size() >= 2 && text[0] == '\r' && text[1] == '\n') text.erase(0, 2);
        return !text.empty();
    }
    return SortQuotedata(text, *reading.layout, ui, errors, scratch);
}

bool SortQuotedata(std::string& text, const QuoteFileLayout& layout, UserInterface& ui, ErrorSink& errors,
                   std::string* scratch, const std::vector<std::int32_t>* lineKeys) {
    Trap trap{"ConvertBas.SortQuotedata"};
    return Guarded(errors, trap, !text.empty(), [&] {
        trap.checkpoint = 5;
        const int dateColumn = layout.ColumnOf(kDateIndex);
        if (dateColumn >= 0) {
            DateSortOptions options;
            options.dateFormat = layout.dateFormat;
            options.dateColumn = static_cast<std::size_t>(dateColumn);
            options.ascending = layout.ascendingDates;
            options.delimiter = layout.delimiter;
            options.language = layout.language;
            options.lineKeys = lineKeys;
            if (layout.addHeader && !layout.headerText.empty()) {
                options.headerText = layout.headerText;
                const std::size_t end = text.find("\r\n");
                const std::string_view first = std::string_view(text).substr(0, end);
                if (TrimBlanks(first) == TrimBlanks(layout.headerText)) options.headerLines = 1;
            }
            trap.checkpoint = 10;
            SortDates(text, options, ui, errors, scratch);
        }
        if (text.size() >= 2 && text[0] == '\r' && text[1] == '\n') text.erase(0, 2);
        return !text.empty();
    });
}

}  // namespace tv
