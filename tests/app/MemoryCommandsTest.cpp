// SPDX-License-Identifier: GPL-3.0-or-later
// File > Translation Memory: a TMX file into the user's memory and the memory out as TMX, and
// the memory's suggestions in Advanced Edit beside the table's own, taken with Ctrl+1..Ctrl+9.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Eventually.h"
#include "Keyboard.h"
#include "MachineTranslation.h"
#include "MainWindowFixture.h"
#include "Settings.h"
#include "TranslationMemory.h"

namespace {

// Drives the main window through its menu commands and checks what the user would then see: the
// message texts, the suggestion list and value box of Advanced Edit, and the files left on disk.
// Prompts are answered from the fixture's prepared answers, so a test queues them before sending
// the command that asks. Tests that need a filled memory import a TMX file first, then load a
// table and a reference, whose text for the clicked row is what suggestions are looked up for.
const std::string kMemoryData = MURVO_TEST_DATA "/memory";

class MemoryCommandsTest : public MainWindowFixture {
protected:
    // Queues the file choice first and the OK for the closing message second. A refused file also
    // ends in one message, so the same helper serves failing imports.
    void ImportMemory(const std::string& tmx) {
        prompts.AnswerFile(tmx);
        prompts.AnswerMessage(IDOK);
        Dlg().SendCommand(ids::kImportMemory);
    }
    // Runs Advanced Edit on the marked row, hands its window to `inspect`, then cancels it.
    void InspectAdvancedEdit(const std::function<void(CAdvancedEdit&)>& inspect) {
        RunInspecting(ids::kAdvanced, inspect);
    }
    // Joins the three columns of each row with " | ", so a test compares a whole suggestion as one
    // string. A window without a suggestion list gives an empty result, the same as an empty list.
    static std::vector<std::string> Suggested(const CAdvancedEdit& edit) {
        std::vector<std::string> rows;
        const QTreeWidget* list = edit.SuggestionList();
        for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            rows.push_back((item->text(0) + " | " + item->text(1) + " | " + item->text(2)).toStdString());
        }
        return rows;
    }
};

TEST_F(MemoryCommandsTest, ATmxImportedIsSuggestedInAdvancedEditWithTheEntrysNumber) {
    ImportMemory(kMemoryData + "/po2tmx-de.tmx");
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(
        prompts.messages.back().text,
        "Imported " + kMemoryData + "/po2tmx-de.tmx into the translation memory: 4 added, 0 updated, 0 already held.");
    // The value of row 0 starts empty, so any text found in its box later must have come from the
    // suggestion.
    Load({{"ITEM_CROWN", ""}, {"QUEST", "Bring 2 Felle"}});
    OpenReference({{"ITEM_CROWN", "The ~1Ember Crown~9 costs 250 gold."}, {"QUEST", "Bring 2 pelts"}});
    ClickRow(0);
    InspectAdvancedEdit([&](CAdvancedEdit& edit) {
        // The memory holds this sentence with 300 gold and the reference says 250, so the match is
        // 99% rather than exact, and the suggested translation already carries 250. The
        // reference's ~1 and ~9 appear as <TextColor1> and <TextColor9>.
        ASSERT_EQ(Suggested(edit), (std::vector<std::string>{"99% | Die <TextColor1>Glutkrone<TextColor9> kostet 250 "
                                                             "Gold. | memory: po2tmx-de.tmx"}));
        // The label holds rich text: the colour tags are escaped so that they show as text, while
        // the real markup strikes out the memory's 300 and underlines the 250 of the current
        // source.
        EXPECT_EQ(edit.MatchedSourceLabel()->text().toStdString(),
                  "Matched source: The &lt;TextColor1&gt;Ember Crown&lt;TextColor9&gt; costs <s>300</s><u>250</u> "
                  "gold.");
        QWidget* valueBox = edit.GetDlgItem(ids::kValueBox);
        valueBox->setFocus();
        // The shortcut is pressed only after the value box really has the focus, which may arrive
        // later than the call that asks for it.
        ASSERT_EVENTUALLY(QApplication::focusWidget() == valueBox);
        PressKey(Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(valueBox)->toPlainText(),
                  "Die <TextColor1>Glutkrone<TextColor9> kostet 250 Gold.");
        // No ninth suggestion: Ctrl+9 changes nothing.
        PressKey(Qt::Key_9, Qt::ControlModifier);
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(valueBox)->toPlainText(),
                  "Die <TextColor1>Glutkrone<TextColor9> kostet 250 Gold.");
    });
}

TEST_F(MemoryCommandsTest, WithoutAMemoryNothingIsMadeOrAsked) {
    Load({{"QUEST", ""}});
    // The row has a source text, so a lookup has something to search for and the empty list is not
    // just due to a missing source.
    OpenReference({{"QUEST", "Bring 2 pelts"}});
    ClickRow(0);
    InspectAdvancedEdit([&](CAdvancedEdit& edit) { EXPECT_TRUE(Suggested(edit).empty()); });
    // Looking for suggestions must not create the database as a side effect.
    EXPECT_FALSE(std::filesystem::exists(PathIn("data/murvoedit/memory.db")));
}

TEST_F(MemoryCommandsTest, ApertiumsTranslationIsOneMoreSuggestionMarkedAsMachineTranslated) {
    // The translation comes from an installed language pair, so the test is skipped where none is
    // found for English to Spanish.
    if (murvo::memory::ApertiumPairFor("en", "es").empty()) GTEST_SKIP() << "Apertium's eng-spa is not installed";
    settings::SetMemoryLanguages("en", "es");
    Load({{"ITEM_CROWN", ""}});
    OpenReference({{"ITEM_CROWN", "The ~1Ember Crown~9 costs 300 gold."}});
    ClickRow(0);
    InspectAdvancedEdit([&](CAdvancedEdit& edit) {
        // No memory was imported, so this is the sole row. "MT" stands where a memory match shows
        // its percentage, and the colour tags and the number 300 come through the translation
        // intact.
        EXPECT_EQ(Suggested(edit),
                  (std::vector<std::string>{"MT | La <TextColor1>Corona de Rescoldo<TextColor9> cuesta "
                                            "300 oro. | machine translated (Apertium eng-spa)"}));
        // Nothing is written without the translator.
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(edit.GetDlgItem(ids::kValueBox))->toPlainText(), "");
    });
}

TEST_F(MemoryCommandsTest, TheMemoryExportedIsValidTmx) {
    ImportMemory(kMemoryData + "/po2tmx-de.tmx");
    const std::string out = PathIn("memory.tmx");
    prompts.AnswerFile(out);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kExportMemory);
    // The count matches the 4 entries the import added, so none was lost on the way out.
    EXPECT_EQ(prompts.messages.back().text, "Exported the translation memory to " + out + ": 4 segments.");
    // xmllint returns 0 only if the file parses and satisfies the DTD; it has to be installed, or
    // the check fails. The command goes through a shell, hence the quotes around both paths.
    const std::string check = "xmllint --noout --dtdvalid '" + kMemoryData + "/tmx14.dtd' '" + out + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(MemoryCommandsTest, AFileThatIsNotTmxIsRefusedNamingIt) {
    const std::string bad = PathIn("bad.tmx");
    // Well-formed XML with a different root element, so the refusal comes from the root's name and
    // not from a parse error.
    WriteBytes(bad, "<xliff/>");
    ImportMemory(bad);
    EXPECT_EQ(
        prompts.messages.back().text,
        bad + ": this is not a TMX file (its root element is xliff). Nothing was added to the translation memory.");
}

}  // namespace
