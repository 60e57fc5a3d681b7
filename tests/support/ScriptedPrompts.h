// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prompts for tests: each message box and file dialog takes the next scripted answer and is
// recorded, so a test can check what the user was asked.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Prompts.h"

struct AskedMessage {
    std::string text;
    std::string caption;
    UINT type;
};

struct AskedFileDialog {
    platform::FileDialogRequest request;
};

class ScriptedPrompts : public platform::Prompts {
public:
    // Installs itself for the lifetime of the object.
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Answers, taken in order. A prompt without a scripted answer fails the test and gets
    // IDCANCEL (message box) or a cancel (file dialog).
    void AnswerMessage(int answer) { messageAnswers_.push_back(answer); }
    void AnswerFile(std::optional<std::string> path) { fileAnswers_.push_back(std::move(path)); }

    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) override;
    std::optional<std::string> FileDialog(QWidget* owner, const platform::FileDialogRequest& request) override;
    // Records the page and answers whether a browser took it (browserOpens, true unless set).
    bool OpenUrl(QWidget* owner, const QUrl& url) override;

    std::vector<AskedMessage> messages;
    std::vector<AskedFileDialog> fileDialogs;
    std::vector<QUrl> openedUrls;
    bool browserOpens = true;
    bool AllAnswersUsed() const { return messageAnswers_.empty() && fileAnswers_.empty(); }

private:
    std::deque<int> messageAnswers_;
    std::deque<std::optional<std::string>> fileAnswers_;
};
