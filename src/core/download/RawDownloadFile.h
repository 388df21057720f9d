#pragma once
// The raw download file of one run: every usable answer, in the order of the
// fund list, as "name,code," followed by the answer text. It lives in a
// private folder of the program inside the temporary folder, is created
// exclusively and readable by its owner only, and is removed after the run.

#include <chrono>
#include <string>
#include <string_view>

#include "base/Clock.h"
#include "model/Settings.h"
#include "base/Guarded.h"

namespace tv {

// A free name in folder for a raw file of the given moment:
// "20240305_14;07;09.csv", or, when that exists, the unpadded variant
// "20240305_9;5;7.csv" built from the current clock, until one is free.
// Empty when no free name is found.
std::string GetFileName_yymmdd(const std::string& folder, std::chrono::system_clock::time_point moment,
                               const Clock& now);

// The program's private folder inside the temporary folder (created 0700 and
// checked to belong to this user). Throws when it cannot be had safely.
std::string PrivateTempFolder(const std::string& temporaryFolder);

class RawDownloadFile {
public:
    RawDownloadFile() = default;
    ~RawDownloadFile();
    RawDownloadFile(const RawDownloadFile&) = delete;
    RawDownloadFile& operator=(const RawDownloadFile&) = delete;

    // Creates a new raw file for this run; false (reported) when it cannot.
    bool Create(const std::string& temporaryFolder, std::chrono::system_clock::time_point moment, const Clock& now,
                ErrorSink& errors);

    // Appends one fund's record: fund text ("name,code"), ",", the answer,
    // and CR LF unless the answer already ends with it.
    bool AppendRecord(std::string_view fundText, std::string_view answer, ErrorSink& errors);

    void Close();

    const std::string& sRawFileName() const { return name_; }  // name without folder
    const std::string& path() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string name_;
    std::string path_;
};

// Keeps a copy of the raw file in the storage folder, named like the raw file
// with "csv" replaced by the output extension, line ends made CR LF.
bool SaveRawDataToStorageFolder(const std::string& rawPath, const Settings& settings, ErrorSink& errors);

// Removes the raw file.
void DeleteTempFile(RawDownloadFile& raw);

}  // namespace tv
