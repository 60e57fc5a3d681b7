// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Value as the game shows it, for the windows: its runs of colour on our palette, as rich
// text and in a read-only box.
#include <QColor>
#include <QSize>
#include <QString>
#include <QTextEdit>
#include <array>
#include <cstddef>
#include <string_view>

#include "Theme.h"

namespace widgets {

// The colours of the game's colours 1 to 9, in order.
using GamePalette = std::array<QColor, 9>;
// Nine colours apart in hue and readable on the background of `theme` (the one shown now
// without it), until the user sets others.
GamePalette DefaultGamePalette(Theme theme);
GamePalette DefaultGamePalette();
// The palette every preview draws in from now on; the default one follows the theme.
void SetGamePalette(const GamePalette& palette);
GamePalette CurrentGamePalette();

// The colour that the game's colour `colour` (1 to 9) is drawn in. The game's normal colour,
// 0, has none: it is the text colour of the window that shows it.
QColor GameColour(int colour);

// How a stretch of text without a space shows where it is longer than a line: as one word, or
// broken anywhere, for a window that wraps its text only between words (a tooltip).
enum class LongWords { Kept, Broken };

// The Value's first `maxBytes` bytes as the game shows them, as rich text: each run in its
// colour, each line break a line break, control bytes as their symbols, "…" after a cut.
QString GameTextHtml(std::string_view value, std::size_t maxBytes, LongWords longWords = LongWords::Kept);

// A read-only box that shows a Value as the game shows it. It asks for no more room than its
// minimum size; a layout gives it the rest.
class GameTextPreview final : public QTextEdit {
    Q_OBJECT
public:
    explicit GameTextPreview(QWidget* parent);

    void ShowValue(std::string_view value, std::size_t maxBytes);

    QSize sizeHint() const override { return minimumSize(); }
};

}  // namespace widgets
