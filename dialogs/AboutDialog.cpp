// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutDialog.h"

#include "resource.h"

// Passes the About box's dialog ID to the CDialog base.
CAboutDialog::CAboutDialog() : CDialog(ids::kAboutDialog) {}
