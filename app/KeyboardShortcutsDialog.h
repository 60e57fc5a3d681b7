// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Help > Keyboard Shortcuts: the keys of the main window and what each does.
#include <QDialog>

class KeyboardShortcutsDialog final : public QDialog {
public:
    explicit KeyboardShortcutsDialog(QWidget* owner);
};
