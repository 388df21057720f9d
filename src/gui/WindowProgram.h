#pragma once
// The program with its windows: start-up, the main window, the event loop.

namespace tv::gui {

// True when a window can be shown: a display server is named in the
// environment, or a Qt platform is chosen explicitly (tests: offscreen).
bool DisplayAvailable();

// Runs the program with its main window until the person closes it; returns
// the process exit code.
int RunWindowProgram(int argc, char** argv);

}  // namespace tv::gui
