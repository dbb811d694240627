#pragma once
// The main cycle: restart, redraw, refresh and dispatch, each falling into the next.

#include <stdint.h>

#include "shared/stage.h"

namespace lectern {

// Runs the cycle from a stage until the program quits; it never returns.
[[noreturn]] void runCycle(Stage stage);

// Blanks the footer row in 17h, parks the cursor on row 23 and ends the program with code 0.
[[noreturn]] void quitViewer();

}  // namespace lectern
