/*
 * Checks the parameter file. Its text is the help text of a language, followed by one
 * "/lst,<name>" line per list file, where the name is the file name less " List.csv".
 * WriteParameterFile writes it as Parameters.txt in the documents folder, in the interface
 * language.
 */
#include "app/ParameterFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/HelpText.h"
#include "support/RecordingErrorSink.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

TEST(ParameterFileTest, HelpTextThenOneLstLinePerList) {
    const std::string text = ParameterFileText("English", {"CAC 40 List.csv", "NASDAQ-100 List.csv"});
    // Lines are joined with CRLF; the text itself ends without one.
    EXPECT_EQ(text, HelpTextResource("English") + "\r\n/lst,CAC 40\r\n/lst,NASDAQ-100");
}

TEST(ParameterFileTest, WrittenInTheDocumentsFolderInTheInterfaceLanguage) {
    test::ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "lists");
    test::WriteAll(dir.path() / "lists" / "DAX List.csv", "SAP.DE,SAP");
    // Not a list file, so it adds no /lst line.
    test::WriteAll(dir.path() / "lists" / "notes.txt", "x");
    ProgramFolders folders;
    folders.sDownloadListPath = dir.folder() + "lists/";
    folders.sDocumentsFolder = dir.folder();
    Settings settings;
    settings.language = "Nederlands";
    test::RecordingErrorSink errors;
    std::string path;
    ASSERT_TRUE(WriteParameterFile(settings, folders, errors, path));
    EXPECT_EQ(path, dir.folder() + "Parameters.txt");
    EXPECT_EQ(test::ReadAll(path), HelpTextResource("Nederlands") + "\r\n/lst,DAX\r\n");

    // With no documents folder the write fails and reports exactly one error.
    folders.sDocumentsFolder.clear();
    EXPECT_FALSE(WriteParameterFile(settings, folders, errors, path));
    EXPECT_EQ(errors.reports.size(), 1u);
}

}  // namespace
}  // namespace tv
