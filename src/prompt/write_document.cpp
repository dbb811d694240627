// Write document.

#include "core/key_handlers.h"

namespace lectern {

extern "C" Stage writeDocument(uint8_t) { return Stage::cycleDispatch; }

}  // namespace lectern
