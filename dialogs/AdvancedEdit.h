// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Advanced Edit dialog: one entry's ID and Value, the Value in a multi-line box, and under
// the template's controls a preview of the Value as the game shows it. While a reference table
// is open, also the entry's source above the template's controls, with its preview, and under
// them the translations of alike sources, to take into the Value box.
#include <QTimer>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ByteTextInput.h"
#include "SecondaryDialog.h"
#include "SpellingUnderline.h"
#include "Suggestions.h"

class QBoxLayout;
class QLabel;
class QMargins;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace widgets {
class GameTextPreview;
}

class CAdvancedEdit : public CSecondaryDialog {
    Q_OBJECT
public:
    // The preview shows at most this many bytes of the Value.
    static constexpr std::size_t kPreviewBytes = 4096;
    // How long the preview waits after a change in the Value box before it follows it, so that
    // a burst of keys costs one update.
    static constexpr int kPreviewDelayMs = 100;

    // A translation from the user's translation memory, for an alike source.
    struct MemorySuggestion {
        double score = 0;
        // In the table's code page, with the control codes; its numbers those of the entry.
        std::string translation;
        // Where it came from ("Brannox 1.0, ITEM_CROWN"), UTF-8.
        std::string origin;
        // The matched source as rich text, what differs from the entry's source marked.
        std::string sourceHtml;
        // A machine's translation of the entry's source, not a translator's: shown as "MT".
        bool machine = false;
    };

    // The reference's side of an entry.
    struct ReferenceSide {
        // False when the reference lacks the entry.
        bool found = false;
        // Its source text, with the control codes.
        std::string source;
        std::vector<murvo::exchange::Suggestion> suggestions;
        // After the table's own suggestions, the memory's.
        std::vector<MemorySuggestion> memory;
    };
    using ReferenceLookup = std::function<ReferenceSide(const std::string& id)>;

    explicit CAdvancedEdit(CDialog* parent = nullptr);

    // Set before DoModal while a reference table is open, else left empty: the reference's side
    // of the entry with the ID given. With `followsId` it is asked again as the ID box changes.
    void SetReference(ReferenceLookup lookup, bool followsId);
    // Set before DoModal while the spelling is checked (else an empty service): the Value box
    // underlines the words the checker does not know.
    void SetSpelling(SpellingService spelling) { m_spelling = std::move(spelling); }
    SpellingUnderline* Spelling() const { return m_pSpelling; }
    // Set before DoModal: true when the Value is stored as typed (Add), so that the preview shows
    // tags as the text they are; false when its tags become control codes (Advanced).
    void SetStoredAsTyped(bool asTyped) { m_bStoredAsTyped = asTyped; }

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnEditChange(int id) override;
    void OnDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Button 1007: read the boxes, then end with IDOK.
    void OnApply();

    // The preview, while the window is open.
    widgets::GameTextPreview* Preview() const { return m_pPreview; }
    // The reference's parts, while the window is open with a reference.
    QPlainTextEdit* ReferenceBox() const { return m_pReferenceBox; }
    widgets::GameTextPreview* ReferencePreview() const { return m_pReferencePreview; }
    QTreeWidget* SuggestionList() const { return m_pSuggestions; }
    QPushButton* UseSuggestionButton() const { return m_pUseSuggestion; }
    // The matched source of the memory's suggestion that the list marks, its differences marked.
    QLabel* MatchedSourceLabel() const { return m_pMatchedSource; }
    // Puts the suggestion at `index` of the list into the Value box, in the tag form.
    void UseSuggestion(int index);

    std::string m_strID;
    std::string m_strValue;

private:
    // Adds parts to the window's column through `add`, which gets the margins that keep a part
    // as wide as the Value box and, under the template's controls, as far under them as they are
    // from the bottom edge; the window then grows by the parts, still centred where it was.
    void AddParts(const std::function<void(QBoxLayout& column, const QMargins& besideValueBox)>& add);
    // Puts the preview under the template's controls; the window grows by the preview's height.
    void AddPreview();
    // Shows the start of the Value that the Value box holds now.
    void UpdatePreview();

    // Puts the reference's source above the template's controls and the suggestions under the
    // preview; the window grows by them.
    void AddReferenceParts();
    // Shows the reference's side of the entry with ID `id`.
    void ShowReference(const std::string& id);

    widgets::GameTextPreview* m_pPreview = nullptr;
    QTimer m_previewTimer;
    ReferenceLookup m_referenceLookup;
    bool m_bReferenceFollowsId = false;
    bool m_bStoredAsTyped = false;
    std::vector<murvo::exchange::Suggestion> m_suggestions;
    widgets::ByteTextEdit* m_pReferenceBox = nullptr;
    widgets::GameTextPreview* m_pReferencePreview = nullptr;
    QTreeWidget* m_pSuggestions = nullptr;
    QPushButton* m_pUseSuggestion = nullptr;
    // For each suggestion of the list, the matched source's rich text (empty for the table's).
    std::vector<std::string> m_matchedSources;
    QLabel* m_pMatchedSource = nullptr;
    QTimer m_referenceTimer;
    SpellingService m_spelling;
    SpellingUnderline* m_pSpelling = nullptr;
};
