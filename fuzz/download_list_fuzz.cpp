// Feeds arbitrary list texts to the check and repair of download lists. A
// repaired list is written, into a scratch folder only.
#include <string>

#include "FuzzSupport.h"
#include "model/Folders.h"
#include "model/DownloadListCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ClearScratchFolder();
    tv::ProgramFolders folders;
    folders.dataFolder = fuzz::ScratchFolder();
    folders.sDownloadListPath = fuzz::ScratchFolder();
    folders.sDocumentsFolder = fuzz::ScratchFolder();
    tv::Settings settings;
    tv::SilentUserInterface ui;
    tv::NullErrorSink errors;

    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string original = text;
    tv::CheckDownloadList(text, "Fuzz List.csv", settings, folders, ui, errors);
    // Some defects are repaired only at the next load: check the repaired text once more.
    std::string again = text;
    tv::CheckDownloadList(again, "Fuzz List.csv", settings, folders, ui, errors);

    int index = 0;
    tv::CheckForbiddenChars(original, index);
    long count = 0;
    tv::CountDelimters(original, original.substr(0, size % 3), count, errors);
    return 0;
}
