// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A menu bar used from the keyboard takes the focus, and gives it back only to a control that
// had it before. With no such control it keeps the focus after the menu closes and swallows
// the keys meant for its window, Escape among them.
class QMenuBar;

namespace platform {

// While no item of `menuBar` is highlighted, a key that reaches it goes to its window
// instead, and the menu bar lets go of the focus.
void PassKeysWhileIdle(QMenuBar* menuBar);

// Alt and a letter that both a button of the window and a title of `menuBar` have as their
// mnemonic presses the button, as in a dialog with a menu, instead of only focusing it while
// the menu takes every second press. A disabled or hidden button leaves the letter to the menu.
void LetButtonsTakeSharedMnemonics(QMenuBar* menuBar);

}  // namespace platform
