#pragma once
// The user interface of a run without a window: notices go to the terminal,
// questions are answered with their default button, nothing waits for a person.

#include <cstdio>
#include <string>
#include <string_view>

#include "base/UserInterface.h"

namespace tv::cli {

// A text made for files or windows, as the terminal wants it: every line
// end (CR LF or a lone CR) becomes LF.
std::string TerminalText(std::string_view text);

class TerminalUserInterface final : public UserInterface {
public:
    explicit TerminalUserInterface(std::FILE* out = stdout, std::FILE* err = stderr) : out_(out), err_(err) {}

    void ShowMessage(std::string_view text, const MessageOptions& options) override;
    QuestionAnswer MsgCstm(const Question& question) override;
    void SetProgress(long value, long maximum) override;
    void SetActivity(std::string_view text) override;
    bool IsUnattended() const override { return true; }

private:
    std::FILE* out_;
    std::FILE* err_;
};

}  // namespace tv::cli
