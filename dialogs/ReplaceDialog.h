// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modeless Find and Replace window over the document's table: Find Next, Replace (the
// current hit, then the next) and Replace All. Its changes go through the document, which
// announces them; the window that opened it shows the hits and records the undo steps through
// the hooks it gives.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Replace.h"
#include "TableDocument.h"
#include "WinTypes.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Which button made a change: the undo step is named after it.
enum class ReplaceKind { kReplace, kReplaceAll };

struct ReplaceDialogHooks {
    // Makes `row` the current entry, as a click on it does.
    std::function<void(int row)> makeRowCurrent;
    // After texts of the table changed: the button that changed them, and each changed text
    // with what it held before.
    std::function<void(ReplaceKind kind, murvo::TextChanges changes)> tableChanged;
    // After Replace All stopped partway for want of memory: texts changed that no undo step
    // records.
    std::function<void()> tableChangedWithoutUndo;
};

class CReplaceDialog : public QDialog {
    Q_OBJECT
public:
    // `document` must outlive the window.
    CReplaceDialog(TableDocument& document, ReplaceDialogHooks hooks, QWidget* parent = nullptr);

    // The next Find Next looks from the start of `row` on (from the first row when negative).
    void StartAtRow(int row);

    void OnFindNext();
    // Replaces the current hit, if it is still there, then finds the next.
    void OnReplace();
    void OnReplaceAll();

private:
    void BuildLayout();
    murvo::Replacer MakeReplacer() const;
    // The hit found last belongs to the texts and options it was found with.
    void ForgetCurrentHit() { m_currentHit.reset(); }
    void EnableButtons();
    int Message(const std::string& text, UINT type);

    TableDocument& m_document;
    ReplaceDialogHooks m_hooks;
    std::optional<murvo::ReplaceHit> m_currentHit;
    murvo::TextPosition m_position;

    QLineEdit* m_findBox = nullptr;
    QLineEdit* m_replaceBox = nullptr;
    QRadioButton* m_idsRadio = nullptr;
    QRadioButton* m_valuesRadio = nullptr;
    QRadioButton* m_bothRadio = nullptr;
    QCheckBox* m_matchCaseCheck = nullptr;
    QCheckBox* m_wholeWordsCheck = nullptr;
    QCheckBox* m_withTagsCheck = nullptr;
    QPushButton* m_findNextButton = nullptr;
    QPushButton* m_replaceButton = nullptr;
    QPushButton* m_replaceAllButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

// "3 replacements in 2 entries."
std::string ReplaceAllSummary(std::size_t replacements, std::size_t entries);
