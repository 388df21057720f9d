// Feeds arbitrary bytes to the settings reader as settings.ini.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/SettingsFile.h"
#include "base/UserInterface.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tallyvane-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tv::ProgramFolders folders;
    folders.dataFolder = Folder();
    folders.sSettingsPath = Folder() + "settings.ini";
    folders.sDocumentsFolder = Folder();
    folders.sSystemTempFolder = Folder();
    // Start from a clean folder: no kept copies pile up between inputs.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    {
        std::ofstream out(folders.sSettingsPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tv::Settings settings;
    tv::DownloadRequest request;
    tv::SilentUserInterface ui;
    tv::NullErrorSink errors;
    tv::SettingsContext context{folders, settings, request, ui, errors};
    context.environment = [](const char*) -> const char* { return nullptr; };
    tv::ReadAndCorrectSettings(context);
    tv::SaveDownloadChoices(context);
    return 0;
}
