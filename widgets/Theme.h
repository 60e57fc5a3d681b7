// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Light and dark: the desktop's colour scheme, the palettes the editor shows either in, and
// the contrast of two colours, which keeps the game's colours readable on both.
#include <QColor>
#include <QPalette>
#include <optional>

namespace widgets {

enum class Theme { kLight, kDark };

// The desktop's colour scheme: Qt's when it knows one, else the freedesktop portal's
// (org.freedesktop.appearance color-scheme), else that of the palette the desktop gave.
Theme DesktopTheme();
// The theme the application shows now, by its palette.
Theme CurrentTheme();
// Shows the application in `theme`: the desktop's own palette when it is of that theme, else
// the style's light palette or a dark one of ours.
void ApplyTheme(Theme theme);
QPalette DarkPalette();

// The contrast ratio of two colours, 1 to 21, as WCAG defines it from their luminances.
double ContrastRatio(const QColor& first, const QColor& second);

}  // namespace widgets
