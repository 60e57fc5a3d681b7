#pragma once
// A menu bar used from the keyboard takes the focus, and gives it back only to a control that
// had it before. With no such control it keeps the focus after the menu closes and swallows
// the keys meant for its window, Escape among them.
class QMenuBar;

namespace platform {

// While no item of `menuBar` is highlighted, a key that reaches it goes to its window
// instead, and the menu bar lets go of the focus.
void PassKeysWhileIdle(QMenuBar* menuBar);

}  // namespace platform
