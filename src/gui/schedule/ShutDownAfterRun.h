#pragma once
// The end of a run that asked for a shut-down: ask the system and say why
// when it did not happen. The caller closes the main window afterwards in
// every case.

#include "system/ShutDown.h"

class QWidget;

namespace tv::gui {

// Asks for the shut-down and shows the message of a refusal (a notice that
// closes by itself after a countdown: nobody may be there). Returns the outcome.
ShutDownOutcome ShutDownAfterRun(QWidget* parent, SystemShutDown& shutDown);

// The same with logind on the system bus.
ShutDownOutcome ShutDownAfterRun(QWidget* parent);

}  // namespace tv::gui
