#pragma once
// Embedded commands: "~/" and a letter, some with a braced argument, acted on as they are drawn.

#include <stdint.h>

#include "shared/stage.h"

namespace lectern {

// Called with the read position at the slash. Returns goOn to let the drawing go on in the same
// column, or the stage the cycle continues at.
Stage dispatchEmbeddedCommand(uint16_t& position);

}  // namespace lectern
