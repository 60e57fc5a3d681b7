// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Underlines the misspelt words that a multi-line box shows, a moment after it changes or
// scrolls, so that typing never waits for the dictionary; the box's context menu then offers
// the dictionary's suggestions for the word under the pointer and "Add to Dictionary".
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QMenu;
class QPlainTextEdit;
class QPoint;

// What the underline asks of a spell checker, on texts in the code page's bytes.
struct SpellingService {
    // The misspelt words of a text, as (first byte, length), in order.
    std::function<std::vector<std::pair<std::size_t, std::size_t>>(std::string_view text)> misspelt;
    // The dictionary's suggestions for a word, in its order.
    std::function<std::vector<std::string>(std::string_view word)> suggest;
    // Takes a word into the dictionary (and keeps it); the words shown are checked again after.
    std::function<void(const std::string& word)> addWord;
};

class SpellingUnderline : public QObject {
    Q_OBJECT
public:
    // How long after a change or a scroll the words shown are checked again.
    static constexpr int kDelayMs = 150;
    // At most this many suggestions head the context menu.
    static constexpr int kShownSuggestions = 8;

    SpellingUnderline(QPlainTextEdit* box, SpellingService spelling);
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
    // Kept apart from the box, which may be partly gone when its viewport's last events come.
    QWidget* viewport_;
    SpellingService spelling_;
    QTimer timer_;
    std::vector<std::pair<int, int>> underlined_;
};
