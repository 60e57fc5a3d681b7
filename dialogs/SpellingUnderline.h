// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Underlines the misspelt words that a multi-line box shows, a moment after it changes or
// scrolls, so that typing never waits for the dictionary; the box's context menu then offers
// the dictionary's suggestions for the word under the pointer and "Add to Dictionary".
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Spelling.h"

class QMenu;
class QPlainTextEdit;
class QPoint;

class SpellingUnderline : public QObject {
    Q_OBJECT
public:
    // How long after a change or a scroll the words shown are checked again.
    static constexpr int kDelayMs = 150;
    // At most this many suggestions head the context menu.
    static constexpr int kShownSuggestions = 8;

    using WordAdded = std::function<void(const std::string& word)>;

    // `wordAdded` hears of each word taken into the dictionary, in the code page's bytes, to keep.
    SpellingUnderline(QPlainTextEdit* box, std::shared_ptr<murvo::exchange::SpellChecker> checker, WordAdded wordAdded);
    ~SpellingUnderline() override;

    // The underlined words as (position, length) in the box's text, in order.
    std::vector<std::pair<int, int>> Underlined() const { return underlined_; }
    // Checks the words shown now, without waiting.
    void UpdateNow();
    // The context menu for the point `at` of the box's viewport: the word's suggestions and
    // "Add to Dictionary" above the box's own items when a misspelt word is there.
    QMenu* MenuAt(const QPoint& at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The underlined word at a position of the text, or {-1, 0}.
    std::pair<int, int> WordAt(int position) const;
    void Replace(std::pair<int, int> word, const QString& text);
    void Clear();

    QPlainTextEdit* box_;
    std::shared_ptr<murvo::exchange::SpellChecker> checker_;
    WordAdded wordAdded_;
    QTimer timer_;
    std::vector<std::pair<int, int>> underlined_;
};
