#pragma once
// A home of its own for one window under test: settings, lists, documents and
// the temporary folder all inside a scratch folder, set through the
// environment the program reads its folders from.

#include <filesystem>
#include <string>

#include <QtGlobal>

#include "support/ScratchDir.h"

namespace tv::test {

struct ScratchHome {
    ScratchDir dir;
    ScratchHome() {
        std::filesystem::create_directories(dir.path() / "tmp");
        qputenv("HOME", dir.path().string().c_str());
        qputenv("XDG_CONFIG_HOME", (dir.path() / ".config").string().c_str());
        qputenv("XDG_DATA_HOME", (dir.path() / ".local/share").string().c_str());
        qputenv("TMPDIR", (dir.path() / "tmp").string().c_str());
        qunsetenv("XDG_DOCUMENTS_DIR");
        qputenv("LANG", "C");
    }
    std::filesystem::path listFolder() const { return dir.path() / ".local/share/Tallyvane"; }
    void WriteList(const std::string& name, int funds) const {
        std::filesystem::create_directories(listFolder());
        std::string text;
        for (int i = 0; i < funds; ++i) text += "S" + std::to_string(100 + i) + ",Fund " + std::to_string(i) + "\r\n";
        WriteAll(listFolder() / (name + " List.csv"), text);
    }
};

}  // namespace tv::test
