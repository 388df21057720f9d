/*
 * Tests how SetProgramPaths picks and creates the configuration, data, documents, temporary and
 * help folders from a faked environment, including portable mode. It also tests
 * GetRunStorageFolder, SafeNameComponent and CheckStorageFolder. The fixture's Where builds a
 * FolderEnvironment whose program folder lies in a scratch directory and whose environment lookup
 * reads only the fixture's map, so the real HOME and XDG variables are never consulted. Every call
 * gets the fixture's RecordingErrorSink, so a test can require that nothing was reported.
 */
#include "model/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "model/DownloadRequest.h"
#include "model/Settings.h"
#include "support/RecordingErrorSink.h"
#include "support/RecordingUserInterface.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

class FoldersTest : public ::testing::Test {
protected:
    // Stores env in the member map before building the lookup, because the lambda captures this
    // and hands out c_str pointers into that map's strings; a second call to Where replaces the
    // map and with it any pointer handed out earlier.
    FolderEnvironment Where(std::map<std::string, std::string> env) {
        environment = std::move(env);
        FolderEnvironment where;
        where.programFolder = dir.folder() + "program";
        // The program folder must exist so that a marker file can be written into it and the help
        // path is built beside it.
        fs::create_directories(where.programFolder);
        where.environment = [this](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        };
        return where;
    }

    test::ScratchDir dir;
    // Lives in the fixture rather than in Where so that its strings outlive the FolderEnvironment
    // used during SetProgramPaths.
    std::map<std::string, std::string> environment;
    test::RecordingErrorSink errors;
};

TEST_F(FoldersTest, NormalModeOnAFreshHomeCreatesTheFolders) {
    const std::string home = dir.folder() + "home";
    fs::create_directories(home);
    // Only HOME is set, so each XDG folder takes its default under home and the temporary folder
    // takes the fallback checked below.
    const auto folders = SetProgramPaths(Where({{"HOME", home}}), errors);
    EXPECT_FALSE(folders.bPortable);
    EXPECT_EQ(folders.dataFolder, home + "/.config/Tallyvane/");
    EXPECT_EQ(folders.sSettingsPath, home + "/.config/Tallyvane/settings.ini");
    EXPECT_EQ(folders.sDownloadListPath, home + "/.local/share/Tallyvane/");
    EXPECT_EQ(folders.sDocumentsFolder, home + "/Documents/");
    // With TMPDIR unset the temporary folder is /tmp/, always with a trailing slash.
    EXPECT_EQ(folders.sSystemTempFolder, "/tmp/");
    EXPECT_EQ(folders.strHelpFilePath, dir.folder() + "program/help/");
    // The three folders must really be created on disk, not just named.
    for (const auto& folder : {folders.dataFolder, folders.sDownloadListPath, folders.sDocumentsFolder})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    // Even here sWindowsVersion must hold some text.
    EXPECT_FALSE(folders.sWindowsVersion.empty());
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(FoldersTest, XdgVariablesAndUserDirsAreHonoured) {
    const std::string home = dir.folder() + "home";
    const std::string config = dir.folder() + "cfg";
    fs::create_directories(config);
    // The user-dirs file has a comment line and a quoted value using $HOME; the expectation below
    // shows $HOME replaced by the HOME value and the quotes dropped.
    test::WriteAll(config + "/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const auto folders = SetProgramPaths(Where({{"HOME", home},
                                                {"XDG_CONFIG_HOME", config},
                                                {"XDG_DATA_HOME", dir.folder() + "data"},
                                                {"TMPDIR", dir.folder() + "t"}}),
                                         errors);
    EXPECT_EQ(folders.dataFolder, config + "/Tallyvane/");
    EXPECT_EQ(folders.sDownloadListPath, dir.folder() + "data/Tallyvane/");
    EXPECT_EQ(folders.sDocumentsFolder, home + "/Dokumente/");
    EXPECT_EQ(folders.sSystemTempFolder, dir.folder() + "t/");
    // Home was never created by this test, so the documents folder is created together with its
    // parents.
    EXPECT_TRUE(fs::is_directory(home + "/Dokumente"));
}

TEST_F(FoldersTest, RelativeXdgValuesAreIgnored) {
    const std::string home = dir.folder() + "home";
    // A relative XDG_CONFIG_HOME is not taken; the folder falls back to HOME/.config as if the
    // variable were unset.
    const auto folders = SetProgramPaths(Where({{"HOME", home}, {"XDG_CONFIG_HOME", "relative/cfg"}}), errors);
    EXPECT_EQ(folders.dataFolder, home + "/.config/Tallyvane/");
}

TEST_F(FoldersTest, PortableModeKeepsEverythingBesideTheProgram) {
    const std::string home = dir.folder() + "home";
    auto where = Where({{"HOME", home}});
    // Written after Where, which created the program folder; the mere presence of Portable.dat
    // switches on portable mode.
    test::WriteAll(where.programFolder + "/Portable.dat", "");
    const auto folders = SetProgramPaths(where, errors);
    EXPECT_TRUE(folders.bPortable);
    EXPECT_EQ(folders.dataFolder, dir.folder() + "program/Data/");
    // In portable mode the download lists share the Data folder beside the program.
    EXPECT_EQ(folders.sDownloadListPath, folders.dataFolder);
    EXPECT_EQ(folders.sSettingsPath, dir.folder() + "program/Data/settings.ini");
    EXPECT_TRUE(fs::is_directory(folders.dataFolder));
    // Portable mode must leave the home folder untouched.
    EXPECT_FALSE(fs::exists(home + "/.config"));
    EXPECT_FALSE(fs::exists(home + "/.local"));
}

TEST_F(FoldersTest, RunStorageFolderPerList) {
    Settings settings;
    settings.storageFolder = dir.folder() + "store/";
    fs::create_directories(settings.storageFolder);
    DownloadRequest request;
    struct Case {
        bool perDir;
        bool cmdLine;
        bool list;
        std::string listFile;
        std::string folder;
    };
    // Each expected folder is relative to the scratch directory. With bSavePerDir on and a list
    // run, "DAX List.csv" gives the subfolder DAX, "a/b List.csv" gives a-b and ".. List.csv"
    // gives ___; a single-fund command-line run stays in the storage root even with bSavePerDir
    // on.
    const Case cases[] = {
        {false, false, true, "DAX List.csv", "store/"},
        {true, false, true, "DAX List.csv", "store/DAX/"},
        {true, true, false, "DAX List.csv", "store/"},  // one fund from the command line
        {true, true, true, "DAX List.csv", "store/DAX/"},
        {true, false, true, ".. List.csv", "store/___/"},  // cannot climb out of the storage folder
        {true, false, true, "a/b List.csv", "store/a-b/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listFile);
        settings.bSavePerDir = c.perDir;
        request.bCmdLine = c.cmdLine;
        request.bList = c.list;
        // Every returned folder must also exist after the call, so the subfolder is created on
        // demand.
        const std::string folder = GetRunStorageFolder(settings, request, c.listFile, errors);
        EXPECT_EQ(folder, dir.folder() + c.folder);
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

TEST_F(FoldersTest, SafeNameComponentCannotEscape) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Examples: ".." becomes "___", "." becomes "__", the empty name becomes "_", while in "../x"
    // only the slash changes, giving "..-x"; a backslash also becomes "-".
    const Case cases[] = {{"DAX", "DAX"}, {"..", "___"}, {".", "__"}, {"", "_"}, {"../x", "..-x"}, {"a\\b", "a-b"}};
    for (const auto& c : cases) EXPECT_EQ(SafeNameComponent(c.in), c.out) << c.in;
}

TEST_F(FoldersTest, StorageFolderCheckAtRunStart) {
    Settings settings;
    test::RecordingUserInterface ui;
    settings.storageFolder = dir.folder();
    // An existing storage folder passes without a message; a missing one fails with exactly one
    // message.
    EXPECT_TRUE(CheckStorageFolder(settings, ui));
    settings.storageFolder = dir.folder() + "deleted/";
    EXPECT_FALSE(CheckStorageFolder(settings, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The storage folder is not found. Please select an existing folder.");
}

}  // namespace
}  // namespace tv
