// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// View > Dark Theme for the main window: the editor follows the desktop's colour scheme unless
// the user chose the other theme here; the choice is kept between runs. Built by the window,
// which routes the item here.
class CDialog;

class ThemeCommands {
public:
    explicit ThemeCommands(CDialog& window) : m_window(window) {}

    // At start: the theme chosen last, else the desktop's.
    void SetUpTheme();
    // Dark, or light again, over the desktop's colour scheme.
    void OnDarkTheme();

private:
    CDialog& m_window;
};
