// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameTextPreview.h"

#include <QScrollBar>
#include <array>

#include "ByteText.h"
#include "GameText.h"

namespace platform {

namespace {

constexpr std::array<QRgb, 9> kDefaultPalette = {
    0xd32f2f,  // 1 red
    0x2e7d32,  // 2 green
    0x1565c0,  // 3 blue
    0xb8860b,  // 4 dark yellow
    0x7b1fa2,  // 5 purple
    0x00838f,  // 6 teal
    0xe65100,  // 7 orange
    0xc2185b,  // 8 pink
    0x6d4c41,  // 9 brown
};

GamePalette& Palette() {
    static GamePalette palette = DefaultGamePalette();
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

GamePalette DefaultGamePalette() {
    GamePalette palette;
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = QColor(kDefaultPalette[i]);
    return palette;
}

void SetGamePalette(const GamePalette& palette) { Palette() = palette; }

const GamePalette& CurrentGamePalette() { return Palette(); }

QColor GameColour(int colour) {
    if (colour < 1 || colour > static_cast<int>(Palette().size())) return {};
    return Palette()[static_cast<std::size_t>(colour - 1)];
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

}  // namespace platform
