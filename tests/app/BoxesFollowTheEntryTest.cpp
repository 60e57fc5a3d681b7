// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's ID and Value boxes show the current texts of the entry they belong to,
// whatever command changed it, so that a later Apply never writes old texts back over it.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "Eventually.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"

namespace {

const std::vector<Row> kRows = {{"START", "Begin"}, {"GREETING", "Hello"}, {"QUIT", "Leave"}};

// A translation whose entry 0 is untranslated, and the sources that suggest entry 1's
// translation for it.
const std::vector<Row> kTranslation = {{"gate.open", ""}, {"gate.shout", "~2Nordtor auf!"}};
const std::vector<Row> kSources = {{"gate.open", "~2Open the north gate."}, {"gate.shout", "~2Open the north gate!"}};

class BoxesFollowTheEntryTest;

struct FollowCase {
    const char* name;
    std::vector<Row> rows;
    // The entry gone to by keys, and its texts once `change` has run.
    int row;
    Row after;
    std::function<void(BoxesFollowTheEntryTest&)> change;
};

class BoxesFollowTheEntryTest : public MainWindowFixture, public ::testing::WithParamInterface<FollowCase> {
public:
    // Advanced Edit by its button's key, the ID replaced by `id` and applied.
    void AdvancedEditId(const QString& id) {
        WhileModal(
            [&] {
                PressKey(Qt::Key_D, Qt::AltModifier);
                PressKey(Qt::Key_A, Qt::ControlModifier);
                TypeKeys(id);
                PressKey(Qt::Key_A, Qt::AltModifier);
            },
            [] { PressKey(Qt::Key_V, Qt::AltModifier); });
    }

    // An item of a menu of the menu bar, by their keys.
    void MenuKeys(Qt::Key menu, Qt::Key item) {
        ActivateMainWindow();
        PressKey(menu, Qt::AltModifier);
        PressKey(item);
    }

    // A key pressed with the focus in the list, which leaves it to the window's shortcuts.
    void KeyInList(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        ActivateMainWindow();
        Dlg().m_list.SetFocus();
        ASSERT_EVENTUALLY(QApplication::focusWidget() == Dlg().m_list.View());
        PressKey(key, modifiers);
    }

    void ReplaceAllInValues(const QString& find, const QString& replacement) {
        PressKey(Qt::Key_H, Qt::ControlModifier);
        QWidget* replace = Dlg().Window()->findChild<CReplaceDialog*>();
        ASSERT_NE(replace, nullptr);
        replace->activateWindow();
        ASSERT_EVENTUALLY(QApplication::activeWindow() == replace);
        PressKey(Qt::Key_N, Qt::AltModifier);
        TypeKeys(find);
        PressKey(Qt::Key_P, Qt::AltModifier);
        TypeKeys(replacement);
        PressKey(Qt::Key_V, Qt::AltModifier);
        prompts.AnswerMessage(IDOK);
        PressKey(Qt::Key_A, Qt::AltModifier);
        ASSERT_EVENTUALLY_EQ(prompts.messages.size(), 1u);
        PressKey(Qt::Key_Escape);
        ActivateMainWindow();
    }

    // The table exported as a template, with `translation` for the Value `source`, then
    // imported through File > Import Translations.
    void ImportTranslation(const std::string& source, const std::string& translation) {
        const std::string po = PathIn("de.po");
        prompts.AnswerFile(po);
        prompts.AnswerFile(std::nullopt);
        prompts.AnswerMessage(IDOK);
        Dlg().OnCommand(ids::kExport);
        std::string text = ReadBytes(po);
        const std::string entry = "msgid \"" + source + "\"\nmsgstr \"\"";
        ASSERT_NE(text.find(entry), std::string::npos) << text;
        text.replace(text.find(entry), entry.size(), "msgid \"" + source + "\"\nmsgstr \"" + translation + "\"");
        WriteBytes(po, text);
        prompts.AnswerFile(po);
        prompts.AnswerMessage(IDOK);
        MenuKeys(Qt::Key_F, Qt::Key_I);
    }

    // Advanced Edit with a reference open: the first suggestion taken by its keys and applied.
    void TakeFirstSuggestion() {
        const std::string path = PathIn("MurvoEnglish.bin");
        WriteBytes(path, CanonicalGameFileBytes(kSources));
        prompts.AnswerFile(path);
        Dlg().SendCommand(ids::kOpenReference);
        ASSERT_NE(Dlg().Document().Reference(), nullptr);
        ActivateMainWindow();
        WhileModal(
            [] {
                PressKey(Qt::Key_U, Qt::AltModifier);
                PressKey(Qt::Key_Return);
                PressKey(Qt::Key_A, Qt::AltModifier);
            },
            [] { PressKey(Qt::Key_V, Qt::AltModifier); });
    }
};

TEST_P(BoxesFollowTheEntryTest, TheBoxesShowTheNewTextsAndApplyKeepsThem) {
    const FollowCase& c = GetParam();
    Load(c.rows);
    ActivateMainWindow();
    ClickRow(0);
    Dlg().m_list.SetFocus();
    ASSERT_EVENTUALLY(QApplication::focusWidget() == Dlg().m_list.View());
    for (int down = 0; down < c.row; ++down) PressKey(Qt::Key_Down);
    ASSERT_EQ(Dlg().Document().Current(), c.row);

    c.change(*this);
    ASSERT_EQ(Rows()[static_cast<std::size_t>(c.row)], c.after);
    EXPECT_EQ((Row{BoxBytes(ids::kIdBox), BoxBytes(ids::kValueBox)}), c.after);
    EXPECT_FALSE(Enabled(ids::kApply)) << "the boxes hold the entry's texts";

    // One character more in the Value box, then Apply: the ID stays the one the entry has now.
    ActivateMainWindow();
    PressKey(Qt::Key_L, Qt::AltModifier);
    PressKey(Qt::Key_End);
    TypeKeys("!");
    PressKey(Qt::Key_P, Qt::AltModifier);
    ASSERT_EVENTUALLY_EQ(Rows()[static_cast<std::size_t>(c.row)], (Row{c.after.id, c.after.value + "!"}));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BoxesFollowTheEntryTest,
    ::testing::Values(FollowCase{"AdvancedEdit",
                                 kRows,
                                 1,
                                 {"WELCOME", "Hello"},
                                 [](BoxesFollowTheEntryTest& t) { t.AdvancedEditId("WELCOME"); }},
                      FollowCase{"Undo",
                                 kRows,
                                 1,
                                 {"GREETING", "Hello"},
                                 [](BoxesFollowTheEntryTest& t) {
                                     t.AdvancedEditId("WELCOME");
                                     t.MenuKeys(Qt::Key_E, Qt::Key_U);
                                 }},
                      FollowCase{"Redo",
                                 kRows,
                                 1,
                                 {"WELCOME", "Hello"},
                                 [](BoxesFollowTheEntryTest& t) {
                                     t.AdvancedEditId("WELCOME");
                                     t.MenuKeys(Qt::Key_E, Qt::Key_U);
                                     t.KeyInList(Qt::Key_Y, Qt::ControlModifier);
                                 }},
                      FollowCase{"ReplaceAll",
                                 kRows,
                                 1,
                                 {"GREETING", "Howdy"},
                                 [](BoxesFollowTheEntryTest& t) { t.ReplaceAllInValues("Hello", "Howdy"); }},
                      FollowCase{"ImportTranslations",
                                 kRows,
                                 1,
                                 {"GREETING", "Servus"},
                                 [](BoxesFollowTheEntryTest& t) { t.ImportTranslation("Hello", "Servus"); }},
                      FollowCase{"Suggestion",
                                 kTranslation,
                                 0,
                                 {"gate.open", "~2Nordtor auf!"},
                                 [](BoxesFollowTheEntryTest& t) { t.TakeFirstSuggestion(); }}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

// The boxes of another entry stay as they are, an edit not yet applied included.
TEST_F(BoxesFollowTheEntryTest, AChangeToAnotherEntryLeavesTheBoxesAlone) {
    Load(kRows);
    ClickRow(2);
    Type(ids::kValueBox, "Quit now");
    ASSERT_TRUE(Enabled(ids::kApply));
    Dlg().Document().SetItemText(0, murvo::StringTable::kIdColumn, "BEGIN");
    EXPECT_EQ(BoxBytes(ids::kValueBox), "Quit now");
    EXPECT_TRUE(Enabled(ids::kApply));
}

}  // namespace
