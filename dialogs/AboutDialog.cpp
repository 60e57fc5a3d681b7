#include "AboutDialog.h"

#include "Templates.h"

CAboutDialog::CAboutDialog() : CDialog(res::kAboutDialog) {}
