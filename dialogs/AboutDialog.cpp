/*
 * Passes the dialog's resource ID to the base class and adds nothing more.
 */
#include "AboutDialog.h"

#include "resource.h"

CAboutDialog::CAboutDialog() : CDialog(ids::kAboutDialog) {}
