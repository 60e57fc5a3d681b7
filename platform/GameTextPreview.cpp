#include "GameTextPreview.h"

#include <array>

#include "ByteText.h"
#include "GameText.h"

namespace platform {

namespace {

// Nine colours apart in hue and readable on a light background.
constexpr std::array<QRgb, 9> kPalette = {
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

// The text of a run with each control byte as its symbol, since a shown CR or tab would
// break or move the line where the game does not.
QString RunText(std::string_view bytes) {
    QString text = BytesToText(bytes);
    for (QChar& character : text) {
        const char16_t unit = character.unicode();
        if (unit < 0x20) character = QChar(static_cast<char16_t>(0x2400 + unit));
        else if (unit == 0x7F) character = QChar(u'\u2421');
    }
    return text.toHtmlEscaped();
}

}  // namespace

QColor GameColour(int colour) {
    if (colour < 1 || colour > static_cast<int>(kPalette.size())) return {};
    return QColor(kPalette[static_cast<std::size_t>(colour - 1)]);
}

QString GameTextHtml(std::string_view value, std::size_t maxBytes) {
    const murvo::GameText shown = murvo::GameTextRuns(value, maxBytes);
    QString html = QStringLiteral("<p style=\"white-space:pre-wrap; margin:0\">");
    for (const murvo::GameTextRun& run : shown.runs) {
        if (run.kind == murvo::GameTextRun::Kind::LineBreak) {
            html += QStringLiteral("<br>");
        } else if (const QColor colour = GameColour(run.colour); colour.isValid()) {
            html += QStringLiteral("<span style=\"color:%1\">").arg(colour.name()) + RunText(run.text) +
                    QStringLiteral("</span>");
        } else {
            html += RunText(run.text);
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
    setHtml(GameTextHtml(value, maxBytes));
}

}  // namespace platform
