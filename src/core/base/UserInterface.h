#pragma once
// What the core asks of whoever shows the program to a person: the windows
// implement it with dialogs, the unattended run with the terminal, tests with
// a recorder. The core never opens a window itself.

#include <string>
#include <string_view>
#include <vector>

#include "base/RunProgress.h"

namespace tv {

// Icon numbers of the question box.
enum class MsgIcon { None = 0, Warning = 1, Information = 2, Error = 3, Question = 4 };

// Options of a notice.
struct MessageOptions {
    bool splitInTwoLines = false;
    bool showFolderLink = false;  // a link that opens the folder of the error log
    std::string linkCaption;
    bool leftAlign = false;
};

// A question with buttons whose captions the caller gives.
struct Question {
    std::string prompt;
    std::string title;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 1;  // 1 for the first button
    bool showDontAsk = false;
    std::vector<std::string> buttons;  // captions, first button first
};

struct QuestionAnswer {
    int button = 0;        // 1 for the first button, 2 the second ...; 0 closed without a button
    bool dontAsk = false;  // the "Don't ask me again" box, when shown
};

// Threading rules, for every implementation:
// - A download run calls the interface from its own worker thread, one call
//   at a time, and never while it holds a lock: an implementation may block
//   in ShowMessage and MsgCstm until a person answers on another thread
//   (the window's), and the run waits for the answer.
// - SetProgress, SetActivity, SetUsage and ReportProgress must not wait for
//   a person; a window hands them to its own thread and returns.
// - Calls come in the order of the run: progress of fund n before fund n+1.
// - The run opens no window: where the settings need correcting it says so
//   in its result, and the window opens the settings dialog.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // An information or error notice; returns when the person has read it.
    virtual void ShowMessage(std::string_view text, const MessageOptions& options = {}) = 0;

    // The notice that ends a run ("Information downloaded and saved."). A
    // window may keep it and show it together with the rest of the run's
    // outcome once the run is over; by default it is an ordinary notice.
    virtual void ShowEndMessage(std::string_view text) { ShowMessage(text); }

    // A question; returns the button pressed.
    virtual QuestionAnswer MsgCstm(const Question& question) = 0;

    // Progress of a run: value out of maximum.
    virtual void SetProgress(long value, long maximum) = 0;

    // The activity line: what the program is doing now.
    virtual void SetActivity(std::string_view text) = 0;

    // The usage label: how much of the service's allowance is used.
    virtual void SetUsage(std::string_view text) {}

    // The same progress, typed: sent beside SetProgress and SetActivity, in
    // fund order, for whoever wants to show more than the activity line.
    virtual void ReportProgress(const RunProgress& event) {}

    // Opens the settings dialog so the person can correct the settings read
    // at start-up; does nothing where there is no window. Not called by a run.
    virtual void OpenSettingsDialog() {}

    // True when nobody is there to answer (unattended run): callers then
    // choose the answer themselves instead of asking.
    virtual bool IsUnattended() const = 0;
};

// Shows nothing and asks nobody: work without a person and without a
// terminal (benchmarks, fuzzing).
class SilentUserInterface final : public UserInterface {
public:
    void ShowMessage(std::string_view, const MessageOptions&) override {}
    QuestionAnswer MsgCstm(const Question&) override { return {}; }
    void SetProgress(long, long) override {}
    void SetActivity(std::string_view) override {}
    bool IsUnattended() const override { return true; }
};

}  // namespace tv
