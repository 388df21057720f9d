#pragma once
// A historical Tiingo run of a list in a scratch folder, for tests that
// drive RunDownload with a stand-in for the service: storage and temporary
// folders made, a key, the URL template and the list's fund lines.

#include <filesystem>
#include <string>
#include <vector>

#include "model/DownloadRequest.h"
#include "download/services/tiingo/Tiingo.h"
#include "model/Folders.h"
#include "model/Settings.h"
#include "support/ScratchDir.h"

namespace tv::test {

inline void SetUpTiingoRun(const ScratchDir& dir, const std::vector<std::string>& fundLines, ProgramFolders& folders,
                           Settings& settings, DownloadRequest& request) {
    folders.sDocumentsFolder = dir.folder();
    settings.temporaryFolder = dir.folder() + "tmp/";
    settings.storageFolder = dir.folder() + "out/";
    std::filesystem::create_directories(settings.temporaryFolder);
    std::filesystem::create_directories(settings.storageFolder);
    settings.language = "English";
    settings.Account(kTiingoSource).apiKey = "SECRETKEY";
    settings.bShowNoQuotes = false;
    request.source = kTiingoSource;
    request.historical = true;
    request.bList = true;
    request.sUrlTemplate = "/daily/SYMBOL?token=SECRETKEY";
    request.fundSelectorItems = fundLines;
    request.listText.clear();
    for (const auto& line : fundLines) request.listText += line + "\r\n";
}

}  // namespace tv::test
