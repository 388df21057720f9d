#pragma once
// Output files prepared during a run and put in place only when the run is
// committed. Each file is written whole to the same hidden temporary file
// the whole-file writer uses (".NAME.tmp-PID-XXXXXX" beside NAME), so the
// leftover cleaner knows it, and the file it replaces stays untouched until
// the commit renames the staged file over it. Discarding removes the staged
// files: nothing of the run remains.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Guarded.h"
#include "base/TextFile.h"

namespace tv {

class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();  // removes what was not committed
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Writes text and a CR LF line end to a new temporary file beside target
    // (its data is made lasting at the latest by the commit). A target staged before gets the new text
    // (the older staged file is removed). False (reported, with the reason
    // in failure) when the file could not be written whole. With
    // keepExisting the commit never replaces a file at target, also one
    // that appeared after staging.
    bool Stage(const std::string& target, std::string_view text, ErrorSink& errors, WriteFailure* failure = nullptr,
               bool keepExisting = false);

    // The temporary file that holds the latest text staged for target, or
    // nullptr when target was not staged.
    const std::string* StagedPath(const std::string& target) const;
    bool IsStaged(const std::string& target) const { return StagedPath(target) != nullptr; }

    // Waits until the data of every staged file is on disk, renames each
    // over its target in the order staged, then flushes each folder once. Targets whose rename failed are reported and
    // returned; nothing is left staged afterwards. Targets kept because a
    // file was there (keepExisting) are returned too, not reported as
    // errors, and also listed in kept.
    std::vector<std::string> Commit(ErrorSink& errors, std::vector<std::string>* kept = nullptr);

    // Removes every staged file; the targets stay as they were.
    void Discard();

    std::size_t size() const { return latest_.size(); }

private:
    struct Entry {
        std::string target;
        std::string temp;
        bool superseded = false;    // a later text for the same target replaced it
        bool keepExisting = false;  // never put in place over a file
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> latest_;  // target -> index in entries_
};

}  // namespace tv
