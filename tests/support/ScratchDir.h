#pragma once
// A fresh folder for one test, removed afterwards.

#include <filesystem>
#include <string>

namespace tv::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as text with a trailing separator, as the program keeps folders.
    std::string folder() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

// Whole-file helpers for tests (binary, no line-end translation).
std::string ReadAll(const std::filesystem::path& file);
void WriteAll(const std::filesystem::path& file, const std::string& text);
// Sets key=value in a settings file of CR LF lines, adding the line when the
// file has none.
void SetSettingLine(const std::filesystem::path& file, const std::string& key, const std::string& value);
// Sets the usage counters of a settings file as saved now, so that a count
// kept per day counts for today.
void SetCountersSavedNow(const std::filesystem::path& file);

}  // namespace tv::test
