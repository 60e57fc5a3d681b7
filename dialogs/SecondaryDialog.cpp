#include "SecondaryDialog.h"

#include <QAction>
#include <QMenu>

BOOL CSecondaryDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The window menu's Close item is grayed, so the dialog's own buttons are its way out.
    // Without a window menu the frame already has no close button (HasCloseButton).
    if (QMenu* systemMenu = GetSystemMenu(FALSE)) {
        for (QAction* action : systemMenu->actions())
            if (action->data().toUInt() == SC_CLOSE) action->setEnabled(false);
    }
    return TRUE;
}
