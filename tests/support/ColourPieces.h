// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a rich text shows, read back from its document: the text in pieces of one colour, each
// colour named by its number in the game's palette (0 the window's own text colour, -1 any
// other), each line break as "\n".
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <ostream>
#include <vector>

#include "GameTextPreview.h"

struct ColourPiece {
    QString text;
    int colour;

    friend bool operator==(const ColourPiece&, const ColourPiece&) = default;
    friend void PrintTo(const ColourPiece& piece, std::ostream* out) {
        *out << "colour " << piece.colour << " \"" << piece.text.toStdString() << '"';
    }
};

inline int PaletteNumber(const QTextCharFormat& format) {
    if (!format.hasProperty(QTextFormat::ForegroundBrush)) return 0;
    for (int colour = 1; colour <= 9; ++colour)
        if (format.foreground().color() == widgets::GameColour(colour)) return colour;
    return -1;
}

inline std::vector<ColourPiece> ColourPieces(const QTextDocument& document) {
    std::vector<ColourPiece> pieces;
    const auto add = [&pieces](QString text, int colour) {
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        if (!pieces.empty() && pieces.back().colour == colour) pieces.back().text += text;
        else if (!text.isEmpty()) pieces.push_back({text, colour});
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) add(QStringLiteral("\n"), 0);
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            add(fragment.fragment().text(), PaletteNumber(fragment.fragment().charFormat()));
    }
    return pieces;
}
