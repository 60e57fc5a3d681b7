// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box.
#include "Dialog.h"

class CAboutDialog : public CDialog {
    Q_OBJECT
public:
    CAboutDialog();
};
