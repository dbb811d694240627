#pragma once
// The viewport: topLine and columnOffset, compared as signed words.

#include <stdint.h>

#include "shared/stage.h"
#include "shared/view.h"

namespace lectern {

constexpr int16_t pageStep = windowRows;

// One-line moves: scroll the window through the BIOS and draw the incoming row. A redirection from
// a command in that row comes back; a step that cannot move does nothing and returns goOn.
Stage lineUp();
Stage lineDown();
// Holds topLine within 0 and the top of the last page.
void clampTopLine();

}  // namespace lectern
