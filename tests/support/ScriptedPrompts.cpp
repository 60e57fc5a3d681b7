// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

// Registers the object as the program's prompts while it lives, and answers each message box and
// file dialog from the front of its own queue. A request is recorded before the queue is looked
// at, so a test still sees the prompt that found no answer; that one fails the test but returns a
// cancel, and the code that asked runs on.
ScriptedPrompts::ScriptedPrompts() { platform::InstallPrompts(this); }

ScriptedPrompts::~ScriptedPrompts() { platform::InstallPrompts(nullptr); }

int ScriptedPrompts::MessageBox(QWidget*, const std::string& text, const std::string& caption, UINT type) {
    messages.push_back({text, caption, type});
    if (messageAnswers_.empty()) {
        ADD_FAILURE() << "message box without a scripted answer: \"" << text << "\" (caption \"" << caption << "\")";
        return IDCANCEL;
    }
    const int answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedPrompts::FileDialog(QWidget*, const platform::FileDialogRequest& request) {
    fileDialogs.push_back({request});
    if (fileAnswers_.empty()) {
        ADD_FAILURE() << (request.save ? "save" : "open") << " dialog without a scripted answer (filter \""
                      << request.filter << "\", initial name \"" << request.initialName << "\")";
        return std::nullopt;
    }
    // A scripted nullopt is an answer as well: the user cancels, and the test does not fail.
    std::optional<std::string> answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

bool ScriptedPrompts::OpenUrl(QWidget*, const QUrl& url) {
    openedUrls.push_back(url);
    return browserOpens;
}
