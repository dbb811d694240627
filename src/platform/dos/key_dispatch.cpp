// Key dispatch on DOS: KeyHandlerTable in the image holds 16-bit code offsets, and in the flat
// segment of the image a code offset is the handler's address.

#include "image/segment.h"
#include "shared/key_handlers.h"

namespace lectern {

Stage runKeyHandler(uint8_t slot, uint8_t digit) {
    uint16_t offset = image().keyHandlerTable[slot];
    auto handler = reinterpret_cast<KeyHandler>(static_cast<uintptr_t>(offset));
    return handler(digit);
}

}  // namespace lectern
