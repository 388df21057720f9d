// Entry point: a plain start on a desktop opens the main window; a command
// line (an unattended run, /help, /mkl) or a start without a display runs in
// the terminal and never creates a window, so nothing can wait for a person.
#include "cli/Program.h"
#include "gui/WindowProgram.h"

int main(int argc, char** argv) {
    if (argc <= 1 && tv::gui::DisplayAvailable()) return tv::gui::RunWindowProgram(argc, argv);
    return tv::cli::RunProgram(argc, argv);
}
