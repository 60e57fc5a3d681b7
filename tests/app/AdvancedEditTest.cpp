// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced and Add: the tagged Value in the dialog, Apply turning tags back into codes, the
// entry at the selection mark, the appended entry and the count, and the ways to leave.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <cstdlib>
#include <optional>
#include <utility>

#include "ColourPieces.h"
#include "Eventually.h"
#include "GameTextPreview.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"
#include "Markup.h"
#include "ShotsFolder.h"

namespace {

// Drives the main window's Advanced and Add commands through their modal dialog with synthetic
// clicks and keys, and checks the table, count and modified flag afterwards. Each test loads these
// rows, usually clicks one to set the selection mark, and sends a command that returns only once
// its dialog has closed. Whatever happens inside the dialog is therefore queued on a zero timer
// beforehand and runs in the modal loop. What the dialog showed is copied out in a Shown, or
// checked in place by a callback. A queued step must end the dialog on every path, or the test
// would hang.
const std::vector<Row> kRows = {
    {"first", "plain"},
    {"greeting", "Hi^~1X"},
    {"third", "three"},
    {"empty.value", ""},
};
// The index in kRows of the row whose Value holds both a '^' and a colour code, so opening it
// exercises both kinds of tag.
constexpr int kGreeting = 1;

// Enter in the ID box presses the default button, Apply.
enum class Close { Apply, EnterInIdBox, CancelButton, Escape };

// What the Advanced Edit dialog showed when it opened.
struct Shown {
    // Stays false when the timer found no window; the other fields then keep defaults too.
    bool opened = false;
    QString caption;
    QString id;
    QString value;
    // Starts false so that a dialog that never opened cannot pass for one whose Loading window
    // went away in time.
    bool loadingWindowGone = false;
    QTextOption::WrapMode wrap = QTextOption::NoWrap;
    // Every line of the Value box's first paragraph fits the box's width.
    bool linesFit = false;
};

// What the user does in it: texts typed over the boxes' contents, then how it is left.
struct Answer {
    // An id or value left out keeps what the dialog put in that box, while one given as an empty
    // string clears it. So {Close::Apply} alone applies the entry just as it was shown.
    Answer(Close how, std::optional<QString> newId = {}, std::optional<QString> newValue = {}, QString typed = {})
        : close(how), id(std::move(newId)), value(std::move(newValue)), keys(std::move(typed)) {}

    Close close;
    std::optional<QString> id;
    std::optional<QString> value;
    // Typed at the end of the Value box key by key (Enter is a key here), after `value`.
    QString keys;
};

// Records the ranges and positions a progress bar is given, while it lives.
struct ProgressRecorder {
    // The observers capture this object's address, so a recorder must stay where it was built, and
    // it must exist before the command that fills the bar.
    explicit ProgressRecorder(CLoadingDialog& loading) : progress(loading.m_progress) {
        progress.SetRangeObserver(
            [this](std::uint32_t lower, std::uint32_t upper) { ranges.emplace_back(lower, upper); });
        progress.SetPositionObserver([this, &loading](std::uint32_t position) {
            positions.push_back(position);
            // Latched at each position, because the Loading window is already gone when the
            // command returns and could not be asked then.
            windowShown = windowShown || (loading.Window() != nullptr && loading.Window()->isVisible());
        });
    }
    // The progress bar belongs to the main window's loading dialog and outlives the recorder, so
    // observers left in place would write into a dead object on the next load.
    ~ProgressRecorder() {
        progress.SetRangeObserver({});
        progress.SetPositionObserver({});
    }

    CProgressCtrl& progress;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::vector<std::uint32_t> positions;
    bool windowShown = false;
};

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Both Run methods work alike: queue the step, send the command, check afterwards. RunAnswering
// types and leaves in one fixed sequence, while RunInspecting hands the open dialog to the test
// and cancels it itself.
class AdvancedEditTest : public MainWindowFixture {
protected:
    std::string CountLabel() { return Dlg().GetDlgItem(ids::kCountLabel)->property("text").toString().toStdString(); }

    // Runs `command` and answers the dialog it opens from inside the modal loop.
    Shown RunAnswering(int command, const Answer& answer, const char* shotName = nullptr) {
        Shown shown;
        // Queued before the command, since nothing after SendCommand runs until the dialog is
        // closed. The captures by reference hold because this frame is still waiting there when
        // the timer fires.
        QTimer::singleShot(0, [&] { AnswerOpenDialog(answer, shown, shotName); });
        Dlg().SendCommand(command);
        EXPECT_EQ(Dlg().m_advancedDlg.Window(), nullptr) << "the dialog's window goes with the modal loop";
        return shown;
    }

    // Runs `command`, hands its open dialog to `inspect`, then cancels it.
    void RunInspecting(int command, const std::function<void(CAdvancedEdit&)>& inspect) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            CAdvancedEdit& edit = Dlg().m_advancedDlg;
            opened = edit.Window() != nullptr;
            if (opened) inspect(edit);
            // An ASSERT that fails inside `inspect` returns only from that callback, so control
            // still gets here and the modal loop ends. The window is asked for again because
            // `inspect` may have closed it.
            if (edit.Window() != nullptr) edit.EndDialog(IDCANCEL);
        });
        Dlg().SendCommand(command);
        EXPECT_TRUE(opened) << "no Advanced Edit window open";
    }

    static std::vector<ColourPiece> PreviewPieces(const CAdvancedEdit& edit) {
        // A missing preview gives a piece that no expected list contains, so it cannot be mistaken
        // for the empty list that an empty Value gives.
        if (edit.Preview() == nullptr) return {{"no preview", -1}};
        return ColourPieces(*edit.Preview()->document());
    }

private:
    // Reads everything before it types anything, so `shown` holds the dialog as it opened.
    // Failures are added rather than asserted, since an early return without EndDialog would leave
    // the modal loop running.
    void AnswerOpenDialog(const Answer& answer, Shown& shown, const char* shotName) {
        CAdvancedEdit& edit = Dlg().m_advancedDlg;
        QDialog* window = edit.Window();
        if (window == nullptr) {
            ADD_FAILURE() << "no Advanced Edit window open";
            return;
        }
        shown.opened = true;
        shown.caption = window->windowTitle();
        shown.loadingWindowGone = Dlg().m_loadingDlg.Window() == nullptr;
        // The cast gives null both for a missing control and for one of another widget class, so
        // the single check below covers both.
        auto* idBox = qobject_cast<widgets::ByteLineEdit*>(edit.GetDlgItem(1004));
        auto* valueBox = qobject_cast<QPlainTextEdit*>(edit.GetDlgItem(1006));
        if (idBox == nullptr || valueBox == nullptr) {
            ADD_FAILURE() << "boxes 1004 and 1006 are not a line edit and a plain text edit";
            edit.EndDialog(IDCANCEL);
            return;
        }
        shown.id = idBox->text();
        shown.value = valueBox->toPlainText();
        shown.wrap = valueBox->wordWrapMode();
        const QTextLayout* lines = valueBox->document()->firstBlock().layout();
        // A paragraph that was never laid out has no lines, and the loop alone would then report
        // that all of them fit.
        shown.linesFit = lines->lineCount() > 0;
        for (int i = 0; i < lines->lineCount(); ++i)
            shown.linesFit = shown.linesFit && lines->lineAt(i).naturalTextWidth() <= valueBox->viewport()->width();
        if (shotName != nullptr) {
            SaveShot(window, shotName);
        }

        if (answer.id) idBox->setText(*answer.id);
        if (answer.value) valueBox->setPlainText(*answer.value);
        if (!answer.keys.isEmpty()) {
            valueBox->setFocus();
            // Replacing the text leaves the cursor at the start, so without this move the keys
            // would land before the Value instead of after it.
            valueBox->moveCursor(QTextCursor::End);
            for (QChar key : answer.keys) {
                if (key == '\n') QTest::keyClick(valueBox, Qt::Key_Return);
                else QTest::keyClicks(valueBox, QString(key));
            }
        }
        switch (answer.close) {
        case Close::Apply: QTest::mouseClick(qobject_cast<QPushButton*>(edit.GetDlgItem(1007)), Qt::LeftButton); break;
        case Close::EnterInIdBox: QTest::keyClick(idBox, Qt::Key_Return); break;
        case Close::CancelButton:
            QTest::mouseClick(qobject_cast<QPushButton*>(edit.GetDlgItem(IDCANCEL)), Qt::LeftButton);
            break;
        case Close::Escape: QTest::keyClick(window, Qt::Key_Escape); break;
        }
        // Reached with an open window when, say, Apply was refused. The dialog is cancelled after
        // the failure is noted so that SendCommand can return.
        if (edit.Window() != nullptr && edit.Window()->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            edit.EndDialog(IDCANCEL);
        }
    }
};

TEST_F(AdvancedEditTest, ShowsTheValueWithTagsWhileTheLoadingBarRunsAndApplyWritesItBack) {
    Load(kRows);
    ClickRow(kGreeting);
    ProgressRecorder progress(Dlg().m_loadingDlg);

    const Shown shown = RunAnswering(ids::kAdvanced, {Close::Apply}, "advanced-edit.png");

    EXPECT_EQ(shown.caption, "Advanced Edit");
    EXPECT_EQ(shown.id, "greeting");
    // '^' shows as <ASCIINewline> and ~1 as <TextColor1>; the other bytes show as themselves.
    EXPECT_EQ(shown.value, "Hi<ASCIINewline><TextColor1>X");
    EXPECT_TRUE(shown.loadingWindowGone) << "the Loading window goes before the dialog opens";
    EXPECT_TRUE(progress.windowShown);
    // 'Hi^~1X': one step per byte, two bytes for the colour code.
    EXPECT_EQ(progress.ranges, (Ranges{{0, 6}}));
    // Each position is the index of the last byte taken: H 0, i 1, ^ 2, then ~1 covers bytes 3 and
    // 4 and reports 4, and X reports 5.
    EXPECT_EQ(progress.positions, (std::vector<std::uint32_t>{0, 1, 2, 4, 5}));
    EXPECT_EQ(Rows(), kRows);
    // Apply marks the table modified even when the text it writes back equals the old one.
    EXPECT_TRUE(Dlg().Document().IsModified());
}

TEST_F(AdvancedEditTest, ALongValueOfAnyKindShowsWithItsTagsWrappedAtTheBoxWidth) {
    const auto repeated = [](std::string_view piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    const struct {
        const char* kind;
        std::string value;
        // One long unbroken run decides the mode for the whole box: in the last case 300 carets
        // become 300 tags of 14 characters, 4200 without a space, so the words before them do not
        // keep word wrapping.
        QTextOption::WrapMode wrap;
        const char* shot;
    } cases[] = {
        {"words and codes", repeated("Hi there^you~1 red\nword ", 800), QTextOption::WrapAtWordBoundaryOrAnywhere,
         "advanced-edit-long-words.png"},
        {"line feeds only", std::string(4000, '\n'), QTextOption::WrapAnywhere, "advanced-edit-line-feeds.png"},
        {"carets only", std::string(4000, '^'), QTextOption::WrapAnywhere, nullptr},
        {"no spaces", repeated("abcdefghij", 4000), QTextOption::WrapAnywhere, nullptr},
        // Spaces are no break opportunity before a closing bracket.
        {"spaced brackets", repeated("x )", 4000), QTextOption::WrapAnywhere, nullptr},
        {"words beside one long run", repeated("word ", 100) + std::string(300, '^'), QTextOption::WrapAnywhere,
         "advanced-edit-words-and-run.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Load(kRows);
        ASSERT_TRUE(Dlg().Document().SetItemText(kGreeting, murvo::StringTable::kValueColumn, c.value));
        ClickRow(kGreeting);

        const Shown shown = RunAnswering(ids::kAdvanced, {Close::Apply}, c.shot);

        // Compared inside EXPECT_TRUE, so a failure does not print tens of thousands of
        // characters.
        EXPECT_TRUE(shown.value == widgets::BytesToText(murvo::CodesToTags(c.value))) << "the same characters";
        EXPECT_EQ(shown.wrap, c.wrap);
        EXPECT_TRUE(shown.linesFit);
        // The bytes must survive the way to tags and back unchanged, whatever the Value is made
        // of.
        EXPECT_TRUE(Dlg().m_list.GetItemText(kGreeting, murvo::StringTable::kValueColumn) == c.value);
    }
}

TEST_F(AdvancedEditTest, EditsTheEntryAtTheMarkAndLeavesTheMainWindowAsItWas) {
    Load(kRows);
    ClickRow(0);
    Type(ids::kValueBox, "typed, not applied");
    ASSERT_TRUE(Enabled(ids::kApply));
    // A keyboard move shifts the mark without running a handler.
    Dlg().m_list.SetSelectionMark(kGreeting);

    // The Value box is first set to the tagged text, then Enter and C are typed at its end. The
    // <HexNewline> tag and the Enter key both become LF, giving A, LF, B~2, LF, C.
    const Shown shown = RunAnswering(ids::kAdvanced, {Close::Apply, "renamed", "A<HexNewline>B<TextColor2>", "\nC"});

    EXPECT_EQ(shown.id, "greeting") << "the dialog reads the table, not the main window's boxes";
    std::vector<Row> expected = kRows;
    // Enter in the Value box is the byte LF.
    expected[kGreeting] = {"renamed", "A\nB~2\nC"};
    EXPECT_EQ(Rows(), expected);
    // The current row is still the clicked row 0, although the entry edited was the one at the
    // mark, row 1.
    EXPECT_EQ(Dlg().Document().Current(), 0);
    EXPECT_EQ(Box(ids::kIdBox)->text(), "first");
    EXPECT_EQ(Box(ids::kValueBox)->text(), "typed, not applied");
    EXPECT_TRUE(Enabled(ids::kApply));
    EXPECT_EQ(Dlg().Document().Count(), kRows.size());
    EXPECT_TRUE(Dlg().Document().IsModified());
}

TEST_F(AdvancedEditTest, CancelAndEscapeChangeNothingInEitherCommand) {
    const struct {
        int command;
        Close close;
    } cases[] = {
        {ids::kAdvanced, Close::CancelButton},
        {ids::kAdvanced, Close::Escape},
        {ids::kAdd, Close::CancelButton},
        {ids::kAdd, Close::Escape},
    };
    // Loaded once for all four cases, so a change that slipped through in one would also show in
    // those after it.
    Load(kRows);
    ClickRow(kGreeting);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", close " << static_cast<int>(c.close));
        // Both boxes are filled before leaving, so that there is something to discard.
        const Shown shown = RunAnswering(c.command, {c.close, "typed id", "typed <TextColor3> value"});
        EXPECT_TRUE(shown.opened);
        EXPECT_EQ(Rows(), kRows);
        EXPECT_EQ(Dlg().Document().Count(), kRows.size());
        EXPECT_EQ(CountLabel(), "4");
        EXPECT_FALSE(Dlg().Document().IsModified());
    }
}

TEST_F(AdvancedEditTest, AddAppendsTheEntryUnconvertedAndALaterApplyConvertsIt) {
    Load(kRows);
    const Shown added = RunAnswering(ids::kAdd, {Close::EnterInIdBox, "new.id", "<TextColor1>red^"});

    EXPECT_EQ(added.caption, "Advanced Edit");
    EXPECT_EQ(added.id, "");
    EXPECT_EQ(added.value, "");
    std::vector<Row> expected = kRows;
    // Add stores the typed characters as they are: the tag stays as text and does not become ~1.
    expected.push_back({"new.id", "<TextColor1>red^"});
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Dlg().Document().Count(), 5u);
    EXPECT_EQ(CountLabel(), "5");
    EXPECT_TRUE(Dlg().Document().IsModified());

    ClickRow(4);
    const Shown advanced = RunAnswering(ids::kAdvanced, {Close::Apply});
    // Only the '^' needed a tag here; the <TextColor1> already in the text shows unchanged. Apply
    // then turns both into codes, which leaves ~1red^.
    EXPECT_EQ(advanced.value, "<TextColor1>red<ASCIINewline>");
    EXPECT_EQ(Dlg().m_list.GetItemText(4, 1), "~1red^");
}

TEST_F(AdvancedEditTest, AddWithEmptyBoxesAppendsAnEmptyEntry) {
    Load(kRows);
    RunAnswering(ids::kAdd, {Close::Apply});
    ASSERT_EQ(Dlg().m_list.GetItemCount(), 5);
    EXPECT_EQ(Rows().back(), (Row{"", ""}));
    EXPECT_EQ(CountLabel(), "5");
}

TEST_F(AdvancedEditTest, EmptyValueOrNoRowChangesNothing) {
    const struct {
        const char* what;
        int mark;  // -1: no click since the load
        // With an empty Value the new ID is still written to the marked row; with no mark there is
        // no row to take it.
        bool changesRow;
    } cases[] = {
        {"an empty Value", 3, true},
        {"no selection mark", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading anew also drops the mark that the case before set by its click, which the second
        // case relies on.
        Load(kRows);
        if (c.mark >= 0) ClickRow(c.mark);
        ProgressRecorder progress(Dlg().m_loadingDlg);

        const Shown shown = RunAnswering(ids::kAdvanced, {Close::Apply, "changed"});

        // Nothing to convert gives a range of zero length and not one position.
        EXPECT_EQ(progress.ranges, (Ranges{{0, 0}}));
        EXPECT_TRUE(progress.positions.empty());
        EXPECT_TRUE(shown.loadingWindowGone);
        EXPECT_EQ(shown.value, "");
        std::vector<Row> expected = kRows;
        if (c.changesRow) expected[static_cast<std::size_t>(c.mark)].id = "changed";
        EXPECT_EQ(Rows(), expected);
        EXPECT_EQ(Dlg().Document().IsModified(), c.changesRow);
    }
}

TEST_F(AdvancedEditTest, ApplyWithACharacterTheCodePageCannotHoldKeepsTheDialogOpen) {
    Load(kRows);
    ClickRow(kGreeting);
    // Given before the command, because the message comes up inside the modal loop, where the test
    // body cannot answer it.
    prompts.AnswerMessage(IDOK);
    bool stayedOpen = false;
    // RunAnswering will not do here, since it counts a dialog still open after Apply as a failure.
    QTimer::singleShot(0, [&] {
        CAdvancedEdit& edit = Dlg().m_advancedDlg;
        ASSERT_NE(edit.Window(), nullptr);
        qobject_cast<QPlainTextEdit*>(edit.GetDlgItem(1006))->setPlainText(QString::fromUtf8("\u03A9"));
        edit.SendCommand(1007);
        stayedOpen = edit.Window() != nullptr && edit.Window()->isVisible();
        // Apply left the dialog open, so this is what ends the modal loop.
        edit.SendCommand(IDCANCEL);
    });
    Dlg().SendCommand(ids::kAdvanced);

    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompts.messages.size(), 1u) << "the refusal is told";
    EXPECT_EQ(Rows(), kRows);
    EXPECT_FALSE(Dlg().Document().IsModified());
}

TEST_F(AdvancedEditTest, ThePreviewShowsTheValueInItsColoursUnderTheTemplatesControls) {
    using Pieces = std::vector<ColourPiece>;
    const QString ellipsis(QChar(0x2026));
    const struct {
        std::string value;
        // Line ends are always expected in colour 0, whatever code precedes them, and ~0 is no
        // code but shows as text within colour 9. The two bytes of ~3 count towards the preview's
        // limit, so only kPreviewBytes - 2 line ends follow before the ellipsis.
        Pieces shown;
        const char* shot;
    } cases[] = {
        {"Hi^~1X", {{"Hi\n", 0}, {"X", 1}}, nullptr},
        {"~2Green\n~9brown ~0and ~7orange",
         {{"Green", 2}, {"\n", 0}, {"brown ~0and ", 9}, {"orange", 7}},
         "advanced-edit-preview.png"},
        {"", {}, nullptr},
        // A long Value shows its start.
        {std::string(3 * CAdvancedEdit::kPreviewBytes, 'a'),
         {{QString(CAdvancedEdit::kPreviewBytes, 'a') + ellipsis, 0}},
         nullptr},
        {"~3" + std::string(3 * CAdvancedEdit::kPreviewBytes, '^'),
         {{QString(CAdvancedEdit::kPreviewBytes - 2, '\n') + ellipsis, 0}},
         nullptr},
    };
    // The template's own controls, where a dialog built from the template alone has them.
    CSecondaryDialog bare(ids::kAdvancedEditDialog);
    ASSERT_TRUE(bare.Create(ids::kAdvancedEditDialog));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 40));
        Load(kRows);
        ASSERT_TRUE(Dlg().Document().SetItemText(kGreeting, murvo::StringTable::kValueColumn, c.value));
        ClickRow(kGreeting);
        RunInspecting(ids::kAdvanced, [&](CAdvancedEdit& edit) {
            // Comes before the null check because PreviewPieces copes with a missing preview,
            // while the lines after that check do not.
            EXPECT_EQ(PreviewPieces(edit), c.shown);
            ASSERT_NE(edit.Preview(), nullptr);
            // The client area keeps the template's size, so the preview has to lie outside it, and
            // the template's controls stay where they were.
            EXPECT_EQ(edit.ClientArea()->size(), bare.ClientArea()->size());
            for (const int id : {ids::kIdBox, ids::kValueBox, ids::kApply, ids::kCancel})
                EXPECT_EQ(edit.GetDlgItem(id)->geometry(), bare.GetDlgItem(id)->geometry()) << "control " << id;
            // Under the buttons, as wide as the Value box, and the window taller by it alone.
            QWidget* window = edit.Window();
            // Both rectangles are mapped to the window, since positions relative to different
            // parents could not be compared.
            const QRect preview(edit.Preview()->mapTo(window, QPoint(0, 0)), edit.Preview()->size());
            const QRect valueBox(edit.GetDlgItem(ids::kValueBox)->mapTo(window, QPoint(0, 0)),
                                 edit.GetDlgItem(ids::kValueBox)->size());
            const QWidget* client = edit.ClientArea();
            const QRect apply = edit.GetDlgItem(ids::kApply)->geometry();
            EXPECT_EQ(preview.top(), client->mapTo(window, QPoint(0, client->height())).y());
            EXPECT_EQ(preview.left(), valueBox.left());
            EXPECT_EQ(preview.width(), valueBox.width());
            // The gap under the buttons is repeated below the preview. With a client area 200 high
            // and Apply ending at 190, the window must be taller by the preview's height plus 10.
            const int marginUnderButtons = client->height() - (apply.y() + apply.height());
            EXPECT_EQ(window->height() - bare.Window()->height(), preview.height() + marginUnderButtons);
            EXPECT_EQ(edit.Preview()->focusPolicy(), Qt::ClickFocus) << "out of the tab order";
            if (c.shot != nullptr) {
                SaveShot(window, c.shot);
            }
        });
    }
}

TEST_F(AdvancedEditTest, ThePreviewFollowsWhatIsTypedInTheValueBox) {
    Load(kRows);
    ClickRow(kGreeting);
    RunInspecting(ids::kAdvanced, [&](CAdvancedEdit& edit) {
        auto* valueBox = qobject_cast<QPlainTextEdit*>(edit.GetDlgItem(ids::kValueBox));
        ASSERT_NE(valueBox, nullptr);
        int changes = 0;
        QObject::connect(valueBox, &QPlainTextEdit::textChanged, valueBox, [&changes] { ++changes; });
        valueBox->setFocus();
        // TypeKeys and PressKey are given no widget, so the box must have the focus before the
        // first key.
        ASSERT_EVENTUALLY(QApplication::focusWidget() == valueBox);
        valueBox->moveCursor(QTextCursor::End);
        TypeKeys("<TextColor2>go<ASCIINewline>");
        PressKey(Qt::Key_Return);
        // Left unfinished on purpose: until its > arrives the tag shows as plain text in the
        // colour before it, 2. Typing 5>! then completes it, and only the ! remains, in colour 5.
        TypeKeys("<TextColor");

        using Pieces = std::vector<ColourPiece>;
        // Polled, because the preview follows the typing after a delay. The typed <ASCIINewline>
        // and the Enter key join into one piece of two line ends in colour 0.
        ASSERT_EVENTUALLY_EQ(PreviewPieces(edit),
                             (Pieces{{"Hi\n", 0}, {"X", 1}, {"go", 2}, {"\n\n", 0}, {"<TextColor", 2}}));
        TypeKeys("5>!");
        ASSERT_EVENTUALLY_EQ(PreviewPieces(edit), (Pieces{{"Hi\n", 0}, {"X", 1}, {"go", 2}, {"\n\n", 0}, {"!", 5}}));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        PressKey(Qt::Key_Delete);
        ASSERT_EVENTUALLY_EQ(PreviewPieces(edit), Pieces{});
        const int changesTyped = changes;
        // Three delays leave time for a pending refresh to run. Were the refresh itself to count
        // as a change of the box, it would set off the next one without end.
        QTest::qWait(3 * CAdvancedEdit::kPreviewDelayMs);
        EXPECT_EQ(changes, changesTyped) << "reading the box for the preview is no change to it";
    });
}

}  // namespace
