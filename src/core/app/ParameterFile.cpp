#include "app/ParameterFile.h"

#include "base/HelpText.h"
#include "base/TextFile.h"
#include "base/TextLines.h"
#include "model/ListFiles.h"

namespace tv {

std::string ParameterFileText(const std::string& language, const std::vector<std::string>& listFileNames) {
    std::vector<std::string> lines;
    lines.reserve(listFileNames.size());
    for (const auto& name : listFileNames) lines.push_back("/lst," + ListNameOf(name));
    return HelpTextResource(language) + std::string(kCrLf) + JoinCrLf(lines);
}

bool WriteParameterFile(const Settings& settings, const ProgramFolders& folders, ErrorSink& errors, std::string& path) {
    Trap trap{"frmTallyvane.WriteParameterFile"};
    return Guarded(errors, trap, false, [&] {
        path.clear();
        if (folders.sDocumentsFolder.empty()) throw AppError(1011, "There is no documents folder for Parameters.txt.");
        trap.checkpoint = 5;
        const auto names = ListFileNames(folders.sDownloadListPath, kListSuffix, errors);
        trap.checkpoint = 10;
        const std::string target = folders.sDocumentsFolder + kParameterFileName;
        if (!WriteTextFile(target, WriteMode::Output, ParameterFileText(settings.language, names), errors))
            return false;
        path = target;
        return true;
    });
}

}  // namespace tv
