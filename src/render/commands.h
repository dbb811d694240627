#pragma once
// Embedded commands: "~/" and a letter, some with a braced argument, acted on as they are drawn.

#include <stdint.h>

#include "shared/stage.h"

namespace lectern {

// How many redirections commands and requests may make before the viewer next waits for a key or a
// tick; beyond it they do nothing, so no document can keep the viewer drawing forever.
constexpr uint8_t redirectionLimit = 64;

// Called with the read position at the slash. Returns goOn to let the drawing go on in the same
// column, or the stage the cycle continues at.
Stage dispatchEmbeddedCommand(uint16_t& position);

}  // namespace lectern
