// SPDX-License-Identifier: GPL-3.0-or-later
// View > Dark Theme: the editor follows the desktop's colour scheme unless the user chose the
// other theme here; the choice is kept between runs.
#include "ThemeCommands.h"

#include <QAction>

#include "Dialog.h"
#include "Settings.h"
#include "Theme.h"
#include "resource.h"

using widgets::Theme;

namespace {

void ShowTheme(const CDialog& window, Theme theme) {
    widgets::ApplyTheme(theme);
    if (QAction* item = window.MenuItem(ids::kDarkTheme)) {
        item->setCheckable(true);
        item->setChecked(theme == Theme::kDark);
    }
}

}  // namespace

void ThemeCommands::SetUpTheme() {
    const std::string chosen = settings::ThemeName();
    if (chosen == "dark") ShowTheme(m_window, Theme::kDark);
    else if (chosen == "light") ShowTheme(m_window, Theme::kLight);
    else ShowTheme(m_window, widgets::DesktopTheme());
}

void ThemeCommands::OnDarkTheme() {
    const Theme theme = widgets::CurrentTheme() == Theme::kDark ? Theme::kLight : Theme::kDark;
    ShowTheme(m_window, theme);
    // Choosing the desktop's own theme is no override: the editor follows the desktop again.
    settings::SetThemeName(theme == widgets::DesktopTheme() ? "" : theme == Theme::kDark ? "dark" : "light");
}
