#pragma once
// Text search over the LineTable, folding only the letters a to z.

#include <stdint.h>

#include "shared/stage.h"

namespace lectern {

// The search core: searches for the text of searchField from the current view.
Stage searchFrom();

}  // namespace lectern
