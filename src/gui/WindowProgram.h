#pragma once
// The program with its windows: start-up, the main window, the event loop.

#include <QPalette>

namespace tv::gui {

// True when a window can be shown: a display server is named in the
// environment, or a Qt platform is chosen explicitly (tests: offscreen).
bool DisplayAvailable();

// The program's colours: the light blue background of every window.
QPalette ProgramPalette(const QPalette& base);

// Runs the program with its main window until the person closes it; returns
// the process exit code.
//
// TALLYVANE_GUI_AUTORUN (for the end-to-end test and the screenshots): "go"
// presses GO one second after the window is shown, as an unattended start
// does; "go-exit" also closes the window when that run has ended.
// TALLYVANE_GUI_QUIT_WHEN_SHOWN=1 (for the start-up benchmark): prints
// "shown <CLOCK_MONOTONIC in ns>" once the window is first painted, and quits.
// TALLYVANE_GUI_WINDOW_LOG=<file> (for the test of the first start on a
// desktop): appends a note on every window shown or resized, with its buttons' states and
// places, so that a test outside the program can see and click what a person does.
int RunWindowProgram(int argc, char** argv);

}  // namespace tv::gui
