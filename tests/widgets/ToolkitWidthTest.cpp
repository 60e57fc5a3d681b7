// SPDX-License-Identifier: GPL-3.0-or-later
// The width of a translation for the limits in pixels: the sum of its characters' advances, as
// the game draws them one after another, the widest of its lines.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "TranslationPane.h"

namespace {

int Advance(const QFontMetrics& metrics, const QString& text) {
    int sum = 0;
    for (const QChar character : text) sum += metrics.horizontalAdvance(character);
    return sum;
}

TEST(ToolkitWidthTest, EachCharacterAdvancesByItsOwnWidthAndTheWidestLineCounts) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    const QFontMetrics metrics(font);
    const widgets::ToolkitWidth width;
    // "AV" is a kerning pair in most fonts; the game draws each letter on its own.
    EXPECT_EQ(width.WidestLine({"AVA"}, "DejaVu Sans", 10), static_cast<std::uint32_t>(Advance(metrics, "AVA")));
    EXPECT_EQ(width.WidestLine({"ii", "WWW", ""}, "DejaVu Sans", 10),
              static_cast<std::uint32_t>(Advance(metrics, "WWW")));
    // An accented byte is its character in the code page (windows-1252 here: 0xE9 is é).
    EXPECT_EQ(width.WidestLine({"caf\xE9"}, "DejaVu Sans", 10),
              static_cast<std::uint32_t>(Advance(metrics, QString::fromUtf8("caf\u00e9"))));
    // Another size asked of the same measure is measured anew.
    QFont larger = font;
    larger.setPointSizeF(20);
    EXPECT_EQ(width.WidestLine({"WWW"}, "DejaVu Sans", 20),
              static_cast<std::uint32_t>(Advance(QFontMetrics(larger), "WWW")));
}

}  // namespace
