/*
 * Test doubles that record what the error handler shows and opens, so nothing reaches a real
 * window or desktop. NoticeRecordingInterface stores each message and each question, and answers
 * every question with nextButton. RecordingPlatformServices stores every URL and folder it is
 * asked to open, and always reports success.
 */
#pragma once
// Recorders for the user interface and the desktop, for the error handler's tests.

#include <functional>
#include <string>
#include <vector>

#include "base/UserInterface.h"
#include "system/PlatformServices.h"

namespace tv::test {

class NoticeRecordingInterface final : public UserInterface {
public:
    struct Shown {
        std::string text;
        MessageOptions options;
    };

    void ShowMessage(std::string_view text, const MessageOptions& options) override {
        messages.push_back({std::string(text), options});
        // The message is recorded before the hook runs, so a test acting in onShowMessage already
        // sees it in messages.
        if (onShowMessage) onShowMessage();
    }
    QuestionAnswer MsgCstm(const Question& question) override {
        questions.push_back(question);
        // The answer is nextButton with false as its second field; a test changes only the button
        // by setting nextButton.
        return {nextButton, false};
    }
    void SetProgress(long, long) override {}
    void SetActivity(std::string_view) override {}
    // Lets a test make the handler believe no one is at the screen.
    bool IsUnattended() const override { return unattended; }

    bool unattended = false;
    int nextButton = 2;  // the answer to every question
    std::function<void()> onShowMessage;
    std::vector<Shown> messages;
    std::vector<Question> questions;
};

class RecordingPlatformServices final : public PlatformServices {
public:
    bool OpenUrl(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    bool OpenFolder(const std::string& folder) override {
        folders.push_back(folder);
        return true;
    }
    std::vector<std::string> urls;
    std::vector<std::string> folders;
};

}  // namespace tv::test
