// SPDX-License-Identifier: GPL-3.0-or-later
// View > Dark Theme: the editor follows the desktop's colour scheme unless the user chose the
// other theme here; the choice is kept between runs.
#include <QAction>

#include "Settings.h"
#include "StringTableDlg.h"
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

void CStringTableDlg::SetUpTheme() {
    const std::string chosen = settings::ThemeName();
    if (chosen == "dark") ShowTheme(*this, Theme::kDark);
    else if (chosen == "light") ShowTheme(*this, Theme::kLight);
    else ShowTheme(*this, widgets::DesktopTheme());
}

void CStringTableDlg::OnDarkTheme() {
    const Theme theme = widgets::CurrentTheme() == Theme::kDark ? Theme::kLight : Theme::kDark;
    ShowTheme(*this, theme);
    // Choosing the desktop's own theme is no override: the editor follows the desktop again.
    settings::SetThemeName(theme == widgets::DesktopTheme() ? "" : theme == Theme::kDark ? "dark" : "light");
}
