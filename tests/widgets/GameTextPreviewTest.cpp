// SPDX-License-Identifier: GPL-3.0-or-later
// A Value as the game shows it, as rich text: its colours and line breaks read back from the
// document it makes, and the list's tooltip for a Value.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSet>
#include <QTextDocument>
#include <string>

#include "ColourPieces.h"
#include "GameTextPreview.h"
#include "StringTable.h"
#include "StringTableModel.h"

namespace {

using Pieces = std::vector<ColourPiece>;

// Reads the HTML back through a document as a viewer would, so the tests check the text and
// colours that are shown and do not depend on how the markup is written.
Pieces Shown(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return ColourPieces(document);
}

// Each case gives a Value, the number of its bytes that may be shown, and the expected runs with
// their colour numbers, 0 being the normal colour. In the last case the two bytes of "~3" count
// towards the limit of 12, so ten letters remain, followed by an ellipsis in the normal colour.
TEST(GameTextPreviewTest, RichTextShowsEachRunInItsColourAndEachBreakAsALine) {
    const QString ellipsis(QChar(0x2026));
    const struct {
        std::string value;
        std::size_t maxBytes;
        Pieces shown;
    } cases[] = {
        {"plain", 100, {{"plain", 0}}},
        {"Hi^~1X", 100, {{"Hi\n", 0}, {"X", 1}}},
        {"~2a\nb~0", 100, {{"a", 2}, {"\n", 0}, {"b~0", 2}}},
        {"~1a~2b~3c~4d~5e~6f~7g~8h~9i",
         100,
         {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", 7}, {"h", 8}, {"i", 9}}},
        // Markup characters are text, and spaces are kept.
        {"a  <b> &amp; \"c\"", 100, {{"a  <b> &amp; \"c\"", 0}}},
        // Control bytes show as their symbols: none of them breaks the line.
        {"a\r\tb\x7F", 100, {{QString::fromUtf8("a\u240D\u2409b\u2421"), 0}}},
        {"\xE9t\xE9 \x80", 100, {{QString::fromUtf8("\u00E9t\u00E9 \u20AC"), 0}}},
        {"~3" + std::string(20, 'x'), 12, {{QString(10, 'x'), 3}, {ellipsis, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Shown(widgets::GameTextHtml(c.value, c.maxBytes)), c.shown);
    }
}

// Colours are gathered as RGB values in a set, so two numbers sharing one colour would leave fewer
// than nine.
TEST(GameTextPreviewTest, NineColoursApart) {
    QSet<QRgb> colours;
    for (int colour = 1; colour <= 9; ++colour) {
        ASSERT_TRUE(widgets::GameColour(colour).isValid());
        colours.insert(widgets::GameColour(colour).rgb());
    }
    EXPECT_EQ(colours.size(), 9);
    EXPECT_FALSE(widgets::GameColour(0).isValid()) << "the normal colour is the window's";
}

TEST(GameTextPreviewTest, TheBoxKeepsWhatWasScrolledToWhenTheValueChanges) {
    widgets::GameTextPreview preview(nullptr);
    preview.resize(200, 80);
    preview.show();
    // A hundred line breaks make the content far taller than the 80 pixel box, so there is
    // something to scroll.
    const std::string lines = std::string(100, '^');
    preview.ShowValue(lines + "a", 1000);
    preview.verticalScrollBar()->setValue(preview.verticalScrollBar()->maximum() / 2);
    const int scrolled = preview.verticalScrollBar()->value();
    // Without a real scroll position the last check would pass even if the box jumped back to the
    // top.
    ASSERT_GT(scrolled, 0);
    preview.ShowValue(lines + "ab", 1000);
    EXPECT_EQ(preview.verticalScrollBar()->value(), scrolled);
}

TEST(GameTextPreviewTest, TheListsTooltipForAValueShowsItAsTheGameDoesWithinTheCellsBound) {
    TableDocument table;
    // Twice the bound, so the tooltip has to cut it.
    const std::string longValue = "~4" + std::string(2 * StringTableModel::kDisplayedBytes, 'y');
    const std::string rows[][2] = {{"greeting", "Hi^~1X"}, {"empty", ""}, {"long", longValue}};
    for (const auto& row : rows) {
        // Inserting at the current count adds the row at the end and keeps the rows in the order
        // of the table above.
        const int added = table.InsertItem(static_cast<int>(table.Count()), row[0]);
        table.SetItemText(added, murvo::StringTable::kValueColumn, row[1]);
    }
    StringTableModel model(table);
    const auto tip = [&model](int row, int column) {
        return model.data(model.index(row, column), Qt::ToolTipRole).toString();
    };

    // Qt uses this same test to decide whether a tooltip is drawn as rich text, so the tip must
    // pass it.
    EXPECT_TRUE(Qt::mightBeRichText(tip(0, 1)));
    EXPECT_EQ(Shown(tip(0, 1)), (Pieces{{"Hi\n", 0}, {"X", 1}}));
    EXPECT_EQ(tip(0, 0), "") << "an ID has no tip";
    EXPECT_EQ(tip(1, 1), "") << "nor has an empty Value";
    // A tip wraps only between words: a long word is broken for it, invisibly.
    QTextDocument longTip;
    QTextOption betweenWords;
    betweenWords.setWrapMode(QTextOption::WordWrap);
    longTip.setDefaultTextOption(betweenWords);
    longTip.setHtml(tip(2, 1));
    longTip.setTextWidth(300);
    // Wrapping is allowed only between words here, so the long run of one letter fits in 300
    // pixels only if the tip gives it places to break.
    EXPECT_LE(longTip.idealWidth(), 300);
    Pieces shown = ColourPieces(longTip);
    // The break places are zero-width spaces. They are taken out so that the visible text can be
    // compared.
    for (ColourPiece& piece : shown) piece.text.remove(QChar(0x200B));
    // The colour code "~4" uses two bytes of the bound, which leaves that many fewer letters
    // before the ellipsis.
    const QString cut = QString(static_cast<qsizetype>(StringTableModel::kDisplayedBytes - 2), 'y');
    EXPECT_EQ(shown, (Pieces{{cut, 4}, {QString(QChar(0x2026)), 0}}));
}

}  // namespace
