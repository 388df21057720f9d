// What the unattended run prints: texts made for files (CR LF) reach the
// terminal with LF line ends, and the exit code tells a scheduled caller
// how the run ended.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "cli/ExitCodes.h"
#include "cli/TerminalUserInterface.h"

namespace tv::cli {
namespace {

// Each kind of line end, CR LF, a lone CR and a lone LF, becomes one LF, and blank lines survive:
// "a\r\n\r\nb\r\n" becomes "a\n\nb\n".
TEST(TerminalText, EveryLineEndBecomesLf) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"one line", "one line"},
        {"first\r\nsecond", "first\nsecond"},
        {"first\rsecond\r", "first\nsecond\n"},
        {"first\nsecond", "first\nsecond"},
        {"a\r\n\r\nb\r\n", "a\n\nb\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalText(c.text), c.shown) << c.text;
}

// Everything the terminal user interface prints, read back.
std::string Printed(const std::function<void(UserInterface&)>& show) {
    // One temporary file serves as both output streams of the interface, so everything it prints
    // reads back in one piece and in the order it was printed.
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    TerminalUserInterface ui(out, out);
    show(ui);
    // Writing left the position at the end of the file, so it is rewound before the loop reads
    // everything back.
    std::rewind(out);
    std::string text;
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, got);
    std::fclose(out);
    return text;
}

TEST(TerminalUserInterface, PrintsNoCarriageReturns) {
    const std::string text = Printed([](UserInterface& ui) {
        ui.ShowMessage("You first have to have at least one account\r\nat one of the download sources.");
        Question question;
        question.prompt = "Something went wrong. You should\r\nselect an item from the list.";
        question.buttons = {"OK"};
        ui.MsgCstm(question);
        ui.SetActivity("Converting...\r\n");
    });
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The expected text shows the question printed as its prompt followed by its buttons in
    // brackets, and the activity text's own CR LF becoming an LF before the line end the interface
    // adds, hence the two LFs.
    EXPECT_EQ(text,
              "You first have to have at least one account\nat one of the download sources.\n"
              "Something went wrong. You should\nselect an item from the list. [OK]\n"
              "Converting...\n\n");
}

TEST(ExitCodes, EndedEarlyIsToldApartFromComplete) {
    struct Case {
        const char* what;
        bool converted, cancelled, endedEarly;
        std::size_t filesNotWritten;
        int exitCode;
    };
    // Ended early or any unwritten file gives kExitEndedEarly even when files were converted, and
    // a cancelled run that converted nothing counts as nothing converted.
    const Case cases[] = {
        {"complete", true, false, false, 0, kExitFilesWritten},
        {"nothing converted", false, false, false, 0, kExitNothingConverted},
        {"nothing started", false, true, false, 0, kExitNothingConverted},
        {"stopped or allowance used up, files written", true, false, true, 0, kExitEndedEarly},
        {"stopped before anything was converted", false, false, true, 0, kExitEndedEarly},
        {"disk full while writing", true, false, true, 38, kExitEndedEarly},
        {"some files not written", true, false, false, 1, kExitEndedEarly},
    };
    for (const auto& c : cases) {
        RunResult result;
        result.converted = c.converted;
        result.cancelled = c.cancelled;
        result.endedEarly = c.endedEarly;
        result.filesNotWritten = c.filesNotWritten;
        EXPECT_EQ(ExitCodeOf(result), c.exitCode) << c.what;
    }
    // The number itself is pinned because scheduled callers read the exit code and the
    // command-line help names 3.
    EXPECT_EQ(kExitEndedEarly, 3);
}

}  // namespace
}  // namespace tv::cli
