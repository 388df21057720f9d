#pragma once
// A user interface that records what the program showed and answers
// questions from a queue, so tests can see messages and steer questions.

#include <deque>
#include <string>
#include <vector>

#include "base/UserInterface.h"

namespace tv::test {

class RecordingUserInterface : public UserInterface {
public:
    void ShowMessage(std::string_view text, const MessageOptions&) override { messages.emplace_back(text); }
    QuestionAnswer MsgCstm(const Question& question) override {
        questions.push_back(question);
        if (answers.empty()) return {};
        const QuestionAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void SetProgress(long value, long maximum) override { progress.emplace_back(value, maximum); }
    void SetActivity(std::string_view text) override { activities.emplace_back(text); }
    void OpenSettingsDialog() override { ++settingsDialogs; }
    bool IsUnattended() const override { return unattended; }

    std::vector<std::string> messages;
    std::vector<Question> questions;
    std::deque<QuestionAnswer> answers;
    std::vector<std::pair<long, long>> progress;
    std::vector<std::string> activities;
    int settingsDialogs = 0;
    bool unattended = false;
};

}  // namespace tv::test
