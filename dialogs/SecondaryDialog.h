#pragma once
// The start-up shared by the Loading, Search and Advanced Edit dialogs: the framework's
// initialisation, then the window menu's Close item grayed. Where the platform has no window
// menu, the frame shows no close button and close requests are ignored.
#include "Dialog.h"

class CSecondaryDialog : public CDialog {
    Q_OBJECT
public:
    using CDialog::CDialog;

    BOOL OnInitDialog() override;
    void OnClose() override {}
    bool HasCloseButton() const override { return false; }
};
