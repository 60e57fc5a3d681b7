// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icons, drawn in code at the sizes the platform asks for.
#include <QIcon>

namespace platform {

// Icon resource `id` (128: the editor's icon) at 16, 32 and 48 pixels; a null icon for others.
QIcon LoadIconResource(int id);

}  // namespace platform
