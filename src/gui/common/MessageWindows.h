#pragma once
// The program's two message windows: a notice with OK (and optionally a link
// to the folder of the error log) and a question with the caller's buttons
// and an optional "Don't ask me again" box. Texts are shown as plain text,
// never as rich text: service answers end up in them.
//
// Tests cannot click a modal window, so they queue the answers the next
// windows give (NextAnswers) and read what was shown (ShownTexts).

#include <deque>
#include <string>
#include <vector>

#include <QString>

#include "app/UserInterface.h"

class QWidget;

namespace tv::gui {

// Shows a notice and returns when it is closed. An empty text shows nothing.
void ShowMessage(QWidget* parent, const QString& text, const MessageOptions& options = {});

// Asks a question and returns the button pressed (1 = first; 0 = closed).
QuestionAnswer MsgCstm(QWidget* parent, const Question& question);

// Test hooks: while answers are queued, windows are not shown; each notice or
// question takes the next answer (a notice just records its text).
struct MessageTestHooks {
    bool active = false;
    std::deque<QuestionAnswer> answers;  // for questions; empty: answer 0
    std::vector<QString> shown;          // every notice and question text, in order
};
MessageTestHooks& MessageHooks();

}  // namespace tv::gui
