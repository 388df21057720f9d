#pragma once
// The program's two message windows: a notice with OK (and optionally a link
// to the folder of the error log) and a question with the caller's buttons
// and an optional "Don't ask me again" box. Texts are shown as plain text,
// never as rich text: service answers end up in them. Both windows size
// themselves to their text; a very long text is cut and scrolls. They close
// only by their buttons or Escape (a question closed by Escape answers 0).
//
// Tests cannot click a modal window, so they set MessageHooks().active, queue
// the answers the next questions give and read what was shown.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "base/UserInterface.h"

class QWidget;

namespace tv::gui {

// Shows a notice and returns when it is closed. An empty text shows nothing.
void ShowMessage(QWidget* parent, const QString& text, const MessageOptions& options = {});

// Shows a notice that does not wait for anybody: it returns at once, counts
// down visibly and closes itself after `seconds` (OK closes it sooner). For
// runs that close the program or shut the computer down afterwards.
inline constexpr int kClosingNoticeSeconds = 15;
void ShowClosingNotice(QWidget* parent, const QString& text, int seconds = kClosingNoticeSeconds);

// True while a notice of ShowClosingNotice is still counting down.
bool ClosingNoticesOpen();

// Asks a question and returns the button pressed (1 = first; 0 = closed).
QuestionAnswer MsgCstm(QWidget* parent, const Question& question);

// What the folder link of a notice opens: a caption holding "http" is opened
// as a web page, any other caption opens the folder of the error log. The
// window program sets these once at start.
struct MessageLinkActions {
    std::function<void(const QString& url)> openUrl;
    std::function<void()> openLogFolder;
};
void SetMessageLinkActions(MessageLinkActions actions);

// Closes every message window that is open, as if Escape was pressed: used
// when the program closes while a question waits for an answer.
void CloseOpenMessageWindows();

// The text a notice shows for "split in two lines": cut at the first blank
// from the middle on; without one, an empty first line and the whole text.
QString SplitInTwoLines(const QString& text);

// Texts longer than this are cut (and marked) before they are shown.
inline constexpr qsizetype kLongestShownText = 20000;

// Test hooks: while active, windows are not shown; each question takes the
// next queued answer (none left: 0), every notice and question text is kept.
struct MessageTestHooks {
    bool active = false;
    std::deque<QuestionAnswer> answers;   // for questions; empty: answer 0
    std::vector<QString> shown;           // every notice and question text, in order
    std::vector<Question> asked;          // every question, in order
    std::vector<QString> closingNotices;  // notices that closed by themselves (not waited for)
};
MessageTestHooks& MessageHooks();

}  // namespace tv::gui
