// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameTextPreview.h"

#include <QScrollBar>
#include <array>
#include <optional>

#include "ByteText.h"
#include "GameText.h"

namespace widgets {

namespace {

// Nine colours apart in hue, each with a contrast of at least 4.5 to the background of its
// theme's text boxes and tooltips (tests/platform/ThemeTest.cpp holds them to it).
constexpr std::array<QRgb, 9> kLightPalette = {
    0xc62828,  // 1 red
    0x2e7d32,  // 2 green
    0x1565c0,  // 3 blue
    0x8a6d00,  // 4 dark yellow
    0x7b1fa2,  // 5 purple
    0x00727d,  // 6 teal
    0xb45309,  // 7 orange
    0xc2185b,  // 8 pink
    0x6d4c41,  // 9 brown
};
constexpr std::array<QRgb, 9> kDarkPalette = {
    0xef9a9a,  // 1 red
    0x81c784,  // 2 green
    0x90caf9,  // 3 blue
    0xffd54f,  // 4 yellow
    0xce93d8,  // 5 purple
    0x4dd0e1,  // 6 teal
    0xffb74d,  // 7 orange
    0xf48fb1,  // 8 pink
    0xbcaaa4,  // 9 brown
};

// The palette the user set; none while the theme's own is used.
std::optional<GamePalette>& UserPalette() {
    static std::optional<GamePalette> palette;
    return palette;
}

// A word longer than this is broken when long words are.
constexpr int kLongestUnbrokenWord = 40;

// Writes the runs' texts: each control byte as its symbol, since a CR or a tab would break or
// move the line where the Value has no line break, and, when asked, a break opportunity in
// every long word, counted across runs, since a colour change is none.
class RunTextWriter {
public:
    explicit RunTextWriter(LongWords longWords) : longWords_(longWords) {}

    QString Text(std::string_view bytes) {
        QString text;
        for (QChar character : BytesToText(bytes)) {
            const char16_t unit = character.unicode();
            if (unit < 0x20) character = QChar(static_cast<char16_t>(0x2400 + unit));
            else if (unit == 0x7F) character = QChar(u'\u2421');
            text += character;
            wordLength_ = character == QLatin1Char(' ') ? 0 : wordLength_ + 1;
            if (longWords_ == LongWords::Broken && wordLength_ == kLongestUnbrokenWord) {
                text += QChar(0x200B);
                wordLength_ = 0;
            }
        }
        return text.toHtmlEscaped();
    }
    void LineBreak() { wordLength_ = 0; }

private:
    LongWords longWords_;
    int wordLength_ = 0;
};

}  // namespace

GamePalette DefaultGamePalette(Theme theme) {
    const std::array<QRgb, 9>& colours = theme == Theme::kDark ? kDarkPalette : kLightPalette;
    GamePalette palette;
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = QColor(colours[i]);
    return palette;
}

GamePalette DefaultGamePalette() { return DefaultGamePalette(CurrentTheme()); }

void SetGamePalette(const GamePalette& palette) {
    // A theme's own palette, set, follows the theme.
    if (palette == DefaultGamePalette(Theme::kLight) || palette == DefaultGamePalette(Theme::kDark))
        UserPalette().reset();
    else UserPalette() = palette;
}

GamePalette CurrentGamePalette() { return UserPalette().value_or(DefaultGamePalette()); }

QColor GameColour(int colour) {
    if (colour < 1 || colour > 9) return {};
    return CurrentGamePalette()[static_cast<std::size_t>(colour - 1)];
}

QString GameTextHtml(std::string_view value, std::size_t maxBytes, LongWords longWords) {
    const murvo::GameText shown = murvo::GameTextRuns(value, maxBytes);
    RunTextWriter writer(longWords);
    QString html = QStringLiteral("<p style=\"white-space:pre-wrap; margin:0\">");
    for (const murvo::GameTextRun& run : shown.runs) {
        if (run.kind == murvo::GameTextRun::Kind::LineBreak) {
            writer.LineBreak();
            html += QStringLiteral("<br>");
        } else if (const QColor colour = GameColour(run.colour); colour.isValid()) {
            html += QStringLiteral("<span style=\"color:%1\">").arg(colour.name()) + writer.Text(run.text) +
                    QStringLiteral("</span>");
        } else {
            html += writer.Text(run.text);
        }
    }
    if (shown.cut) html += QChar(0x2026);
    return html + QStringLiteral("</p>");
}

GameTextPreview::GameTextPreview(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Out of the tab order: it shows what the Value box holds and takes no input.
    setFocusPolicy(Qt::ClickFocus);
}

void GameTextPreview::ShowValue(std::string_view value, std::size_t maxBytes) {
    // What the user scrolled to stays in view while the Value changes.
    const int scrolled = verticalScrollBar()->value();
    setHtml(GameTextHtml(value, maxBytes));
    verticalScrollBar()->setValue(scrolled);
}

}  // namespace widgets
