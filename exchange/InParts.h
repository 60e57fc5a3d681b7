#pragma once
// Work on a large table split into parts, the parts done side by side: the core's, named here
// too.
#include "Parts.h"

namespace murvo::exchange {

using murvo::InParts;
using murvo::PartsFor;

}  // namespace murvo::exchange
