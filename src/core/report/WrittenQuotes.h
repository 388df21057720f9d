#pragma once
// What the output files of a run hold, file by file and fund by fund, read
// from the text each file is written with as it is written (or from the file
// on disk, to check the writer). The run report takes its lines, dates and
// quote checks from here, so it shows what the user's program will import
// without reading every file back after the run.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/OutputLayout.h"
#include "model/Settings.h"
#include "report/OutputReader.h"
#include "report/RunReport.h"

namespace tv {

class WrittenQuotes {
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

public:
    // The layout of the settings, read once. With one file per stock each
    // fund's quotes are whole in its file, so a file's facts are complete
    // as it is written and its lines are not kept.
    explicit WrittenQuotes(const Settings& settings);

    // The text a file is written with; a later text for the same file replaces it.
    void Add(const std::string& file, std::string_view text);

    // The standard lines of one fund in one file in a single text, LF
    // between them (a standard line holds none): no memory of its own per
    // line, also where a fund has one line per file (one file per date).
    struct Lines {
        std::string text;
        void Add(std::string_view line) {
            if (!text.empty()) text.push_back('\n');
            text.append(line);
        }
        void Clear() { text.clear(); }
        // Appends a view of every line to views, in order.
        void Views(std::vector<std::string_view>& views) const;
    };

    // One fund's quotes in one file.
    struct Fund {
        std::string code;  // empty when the layout has no code column
        std::string name;  // empty when the layout has no name column
        std::size_t quoteLines = 0;
        Lines lines;  // standard lines; empty once summarised
        // Lines, dates and warnings, when summarised. Held apart: the files
        // of one per date hold a fund each day, and stay small this way.
        std::unique_ptr<FundReport> facts;
    };
    // The funds of a file, in order of first appearance; nullptr for a file never added.
    const std::vector<Fund>* FundsOf(const std::string& file) const;

    bool layoutReadable() const { return layout_.has_value(); }

private:
    std::optional<QuoteFileLayout> layout_;
    std::optional<ReadBackDates> dates_;
    bool wholeFunds_ = false;
    bool byCode_ = false;  // funds are told apart by code; without a code column by name
    // Per fund of the file being added: its place and, when summarised at
    // once, its lines (these buffers serve file after file).
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> fundOf_;
    std::vector<Lines> scratch_;
    std::unordered_map<std::string, std::vector<Fund>> files_;
};

}  // namespace tv
