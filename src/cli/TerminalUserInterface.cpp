#include "cli/TerminalUserInterface.h"

#include <fmt/format.h>

namespace tv::cli {

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            out.push_back('\n');
        }
    }
    return out;
}

void TerminalUserInterface::ShowMessage(std::string_view text, const MessageOptions&) {
    fmt::print(out_, "{}\n", TerminalText(text));
    std::fflush(out_);
}

QuestionAnswer TerminalUserInterface::MsgCstm(const Question& question) {
    // Nobody answers here: take the default button and say so.
    const int button = question.defaultButton;
    const bool known = button >= 1 && static_cast<std::size_t>(button) <= question.buttons.size();
    fmt::print(out_, "{} {}\n", TerminalText(question.prompt),
               known ? fmt::format("[{}]", question.buttons[static_cast<std::size_t>(button - 1)]) : std::string());
    std::fflush(out_);
    return {button, false};
}

void TerminalUserInterface::SetProgress(long value, long maximum) {}

void TerminalUserInterface::SetActivity(std::string_view text) {
    if (text.empty()) return;
    fmt::print(out_, "{}\n", TerminalText(text));
    std::fflush(out_);
}

}  // namespace tv::cli
