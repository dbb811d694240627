// Embedded commands.

#include "render/commands.h"

#include "render/renderer.h"

namespace lectern {

Stage dispatchEmbeddedCommand(uint16_t& position) {
    nextByte(position);  // the slash
    nextByte(position);  // the letter
    return Stage::goOn;
}

}  // namespace lectern
