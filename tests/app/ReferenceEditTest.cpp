// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced Edit and Add beside a reference table: the entry's source above the template's
// controls with its preview, the translations of alike sources under them, taken into the
// Value box by a key, a double click or a button; and without a reference the dialog as before.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ColourPieces.h"
#include "Eventually.h"
#include "GameTextPreview.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"
#include "ReferenceTable.h"
#include "ShotsFolder.h"
#include "Suggestions.h"

namespace {

using Pieces = std::vector<ColourPiece>;

// The source-language table.
const std::vector<Row> kSources = {
    {"gate.open", "~2Open the north gate."},
    {"gate.shout", "~2Open the north gate!"},
    {"gate.south", "~2Open the south gate."},
    {"dup", "Close the door."},
    {"dup", "Close the doors."},
    {"far", "Something else entirely"},
};

// The translation, half done: the first entry untranslated, the second "dup" still to add.
const std::vector<Row> kTranslation = {
    {"gate.open", ""},
    {"gate.shout",
     "~2\xD6"
     "ffne das Nordtor!"},
    {"gate.south",
     "~2\xD6"
     "ffne das S\xFC"
     "dtor."},
    {"dup",
     "Schlie\xDF"
     " die T\xFC"
     "r."},
    {"far", "Etwas ganz anderes"},
};

QString Text(const std::string& bytes) { return widgets::BytesToText(bytes); }

class ReferenceEditTest : public MainWindowFixture {
protected:
    void CloseReference() {
        Dlg().SendCommand(ids::kCloseReference);
        ASSERT_EQ(Dlg().Document().Reference(), nullptr);
    }

    static std::vector<QString> Suggested(const CAdvancedEdit& edit) {
        std::vector<QString> rows;
        const QTreeWidget* list = edit.SuggestionList();
        if (list == nullptr) return {"no list"};
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back(list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1));
        return rows;
    }

    static QString ValueBoxText(const CAdvancedEdit& edit) {
        return qobject_cast<QPlainTextEdit*>(edit.GetDlgItem(ids::kValueBox))->toPlainText();
    }

    // Every widget of the open dialog: its kind, place, size, text and whether it is shown.
    static std::vector<std::string> Layout(const CAdvancedEdit& edit) {
        QWidget* window = edit.Window();
        std::vector<std::string> widgets{"window " + std::to_string(window->width()) + "x" +
                                         std::to_string(window->height())};
        for (const QWidget* widget : window->findChildren<QWidget*>()) {
            const QPoint at = widget->mapTo(window, QPoint(0, 0));
            widgets.push_back(std::string(widget->metaObject()->className()) + " " + std::to_string(at.x()) + "," +
                              std::to_string(at.y()) + " " + std::to_string(widget->width()) + "x" +
                              std::to_string(widget->height()) + " " +
                              widget->property("text").toString().toStdString() +
                              (widget->isVisible() ? "" : " hidden"));
        }
        return widgets;
    }
};

TEST_F(ReferenceEditTest, AdvancedEditShowsTheSourceAboveTheTemplatesControlsAndTheSuggestionsUnder) {
    Load(kTranslation);
    OpenReference(kSources);
    ClickRow(0);
    // The template's own controls, where a dialog built from the template alone has them.
    CSecondaryDialog bare(ids::kAdvancedEditDialog);
    ASSERT_TRUE(bare.Create(ids::kAdvancedEditDialog));
    RunInspecting(ids::kAdvanced, [&](CAdvancedEdit& edit) {
        ASSERT_NE(edit.ReferenceBox(), nullptr);
        EXPECT_EQ(edit.ReferenceBox()->toPlainText(), "<TextColor2>Open the north gate.");
        EXPECT_TRUE(edit.ReferenceBox()->isReadOnly());
        EXPECT_EQ(ColourPieces(*edit.ReferencePreview()->document()), (Pieces{{"Open the north gate.", 2}}));
        // Compared as tags: 1 edit of 32 bytes, then 2.
        EXPECT_EQ(Suggested(edit),
                  (std::vector<QString>{"96% <TextColor2>" + Text("\xD6") + "ffne das Nordtor!",
                                        "93% <TextColor2>" + Text("\xD6") + "ffne das S" + Text("\xFC") + "dtor."}));
        EXPECT_EQ(edit.ClientArea()->size(), bare.ClientArea()->size());
        for (const int id : {ids::kIdBox, ids::kValueBox, ids::kApply, ids::kCancel})
            EXPECT_EQ(edit.GetDlgItem(id)->geometry(), bare.GetDlgItem(id)->geometry()) << "control " << id;
        // Top to bottom: the source, the template's controls, the preview, the suggestions; the
        // source and the suggestions as wide as the Value box with their neighbours.
        QWidget* window = edit.Window();
        const auto place = [window](const QWidget* widget) {
            return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        };
        const QRect source = place(edit.ReferenceBox());
        const QRect sourcePreview = place(edit.ReferencePreview());
        const QRect client = place(edit.ClientArea());
        const QRect valueBox = place(edit.GetDlgItem(ids::kValueBox));
        const QRect preview = place(edit.Preview());
        const QRect suggestions = place(edit.SuggestionList());
        EXPECT_LE(source.bottom(), client.top());
        EXPECT_EQ(source.top(), sourcePreview.top());
        EXPECT_EQ(source.left(), valueBox.left());
        EXPECT_EQ(sourcePreview.right(), valueBox.right());
        EXPECT_LT(preview.bottom(), suggestions.top());
        EXPECT_EQ(suggestions.left(), valueBox.left());
        EXPECT_EQ(suggestions.right(), valueBox.right());
        EXPECT_LE(window->geometry().bottom(), QApplication::primaryScreen()->availableGeometry().bottom());
        SaveShot(window, "advanced-edit-reference.png");
    });
}

TEST_F(ReferenceEditTest, ASuggestionChosenByKeyDoubleClickOrButtonFillsTheValueBoxAndApplyWritesIt) {
    Load(kTranslation);
    OpenReference(kSources);
    ClickRow(0);
    const QString nord = "<TextColor2>" + Text("\xD6") + "ffne das Nordtor!";
    const QString sued = "<TextColor2>" + Text("\xD6") + "ffne das S" + Text("\xFC") + "dtor.";
    bool applied = false;
    RunInspecting(ids::kAdvanced, [&](CAdvancedEdit& edit) {
        QTreeWidget* list = edit.SuggestionList();
        ASSERT_NE(list, nullptr);
        QWidget* valueBox = edit.GetDlgItem(ids::kValueBox);
        valueBox->setFocus();
        ASSERT_EVENTUALLY(QApplication::focusWidget() == valueBox);
        // Alt+U goes to the list, Down to the second suggestion, Enter takes it and the dialog stays.
        PressKey(Qt::Key_U, Qt::AltModifier);
        ASSERT_EVENTUALLY(QApplication::focusWidget() == list);
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Return);
        EXPECT_EQ(ValueBoxText(edit), sued);
        ASSERT_NE(edit.Window(), nullptr);
        EXPECT_TRUE(edit.Window()->isVisible()) << "Enter on a suggestion does not apply";
        EXPECT_EQ(QApplication::focusWidget(), valueBox) << "ready to edit what was taken";
        // A double click on the first: a click, then the second press that the window system
        // reports as a double click.
        const QRect first = list->visualItemRect(list->topLevelItem(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
        EXPECT_EQ(ValueBoxText(edit), nord);
        // The box's own undo takes the old text back.
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(ValueBoxText(edit), sued);
        // The button takes the current one.
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(edit.UseSuggestionButton(), Qt::LeftButton);
        EXPECT_EQ(ValueBoxText(edit), nord);
        QTest::mouseClick(qobject_cast<QPushButton*>(edit.GetDlgItem(ids::kApply)), Qt::LeftButton);
        applied = edit.Window() == nullptr || !edit.Window()->isVisible();
    });

    EXPECT_TRUE(applied);
    EXPECT_EQ(Dlg().m_list.GetItemText(0, 1),
              "~2\xD6"
              "ffne das Nordtor!");
}

TEST_F(ReferenceEditTest, AddShowsTheSourceOfTheIdTypedItsNextOccurrence) {
    Load(kTranslation);
    OpenReference(kSources);
    RunInspecting(ids::kAdd, [&](CAdvancedEdit& edit) {
        ASSERT_NE(edit.ReferenceBox(), nullptr);
        EXPECT_EQ(edit.ReferenceBox()->toPlainText(), "");
        QWidget* idBox = edit.GetDlgItem(ids::kIdBox);
        idBox->setFocus();
        ASSERT_EVENTUALLY(QApplication::focusWidget() == idBox);
        // The table holds the first "dup": a new one pairs with the second.
        TypeKeys("dup");
        ASSERT_EVENTUALLY_EQ(edit.ReferenceBox()->toPlainText(), QString("Close the doors."));
        EXPECT_EQ(Suggested(edit),
                  (std::vector<QString>{"93% Schlie" + Text("\xDF") + " die T" + Text("\xFC") + "r."}));
        TypeKeys("x");
        ASSERT_EVENTUALLY_EQ(edit.ReferenceBox()->toPlainText(), QString());
        EXPECT_EQ(edit.ReferenceBox()->placeholderText(), "Not in the reference table");
        EXPECT_EQ(Suggested(edit), std::vector<QString>{});
        PressKey(Qt::Key_Backspace);
        TypeKeys("");
        ASSERT_EVENTUALLY_EQ(edit.ReferenceBox()->toPlainText(), QString("Close the doors."));
        SaveShot(edit.Window(), "add-reference.png");
    });
}

TEST_F(ReferenceEditTest, AnotherReferenceGivesItsOwnSuggestions) {
    Load(kTranslation);
    OpenReference(kSources);
    ClickRow(0);
    RunInspecting(ids::kAdvanced, [&](CAdvancedEdit& edit) { EXPECT_EQ(Suggested(edit).size(), 2u); });
    std::vector<Row> changed = kSources;
    changed[1].value = "Nothing like the first";
    OpenReference(changed);
    RunInspecting(ids::kAdvanced, [&](CAdvancedEdit& edit) {
        EXPECT_EQ(Suggested(edit),
                  (std::vector<QString>{"93% <TextColor2>" + Text("\xD6") + "ffne das S" + Text("\xFC") + "dtor."}));
    });
}

TEST_F(ReferenceEditTest, WithoutAReferenceTheDialogIsAsBefore) {
    Load(kTranslation);
    ClickRow(0);
    const std::vector<int> commands = {ids::kAdvanced, ids::kAdd};
    std::map<int, std::vector<std::string>> before;
    for (const int command : commands)
        RunInspecting(command, [&](CAdvancedEdit& edit) {
            before[command] = Layout(edit);
            EXPECT_EQ(edit.ReferenceBox(), nullptr);
            EXPECT_EQ(edit.SuggestionList(), nullptr);
        });
    OpenReference(kSources);
    for (const int command : commands)
        RunInspecting(command, [&](CAdvancedEdit& edit) { EXPECT_NE(Layout(edit), before[command]); });
    CloseReference();
    for (const int command : commands) {
        SCOPED_TRACE(command);
        RunInspecting(command, [&](CAdvancedEdit& edit) { EXPECT_EQ(Layout(edit), before[command]); });
    }
}

}  // namespace
