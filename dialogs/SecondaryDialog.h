// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Loading, Search and Advanced Edit dialogs share: their own buttons are the way out.
// The platform gives them no window menu whose Close item could be grayed, so the frame shows
// no close button and close requests are ignored.
#include "Dialog.h"

class CSecondaryDialog : public CDialog {
    Q_OBJECT
public:
    using CDialog::CDialog;

    void OnClose() override {}
    bool HasCloseButton() const override { return false; }
};
