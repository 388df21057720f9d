#pragma once
// Texts that grow during a run and are written only at its end (the lines
// of each date, the blocks of one file for the whole list), held in memory
// up to a budget. Beyond it every text's part so far goes to one hidden
// temporary file in the output folder and memory is free again; reading a
// text back gives its parts in the order they came. Without a folder, or
// once that file cannot be written (a full disk), everything stays in
// memory: nothing is lost, and the final write meets the same disk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Guarded.h"

namespace tv {

class SpilledTexts {
public:
    explicit SpilledTexts(std::size_t memoryBudget) : budget_(memoryBudget) {}
    ~SpilledTexts();  // removes the temporary file
    SpilledTexts(const SpilledTexts&) = delete;
    SpilledTexts& operator=(const SpilledTexts&) = delete;

    // The folder the temporary file is made in, when it is needed.
    void SpillInto(std::string folder) { folder_ = std::move(folder); }

    // Appends to text number key (0, 1, ... as the caller counts them).
    void Append(std::size_t key, std::string_view text);

    // The texts known so far (the highest key appended to, plus one).
    std::size_t size() const { return texts_.size(); }
    // True when text key holds nothing.
    bool Empty(std::size_t key) const;

    // Hands the parts of text key to read, in order. False when a part that
    // was put on disk could not be read back (reported to errors).
    bool Read(std::size_t key, const std::function<void(std::string_view)>& read, ErrorSink& errors) const;

    // Frees the memory of text key (its parts on disk stay until the end).
    void Release(std::size_t key);

    // Drops everything and removes the temporary file.
    void Clear();

    // How many bytes went to disk so far.
    std::uint64_t spilledBytes() const { return fileSize_; }

private:
    struct Part {
        std::uint64_t offset = 0;
        std::size_t size = 0;
    };
    struct Text {
        std::vector<Part> onDisk;
        std::string inMemory;
    };
    void Spill();

    std::size_t budget_;
    std::string folder_;
    std::vector<Text> texts_;
    std::size_t inMemory_ = 0;  // bytes held by all texts
    std::string path_;          // the temporary file, once made
    int fd_ = -1;               // appends
    int readFd_ = -1;           // reads parts back
    std::uint64_t fileSize_ = 0;
    bool spillFailed_ = false;
};

}  // namespace tv
