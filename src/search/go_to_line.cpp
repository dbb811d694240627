// Go to line.

#include "core/key_handlers.h"

namespace lectern {

extern "C" Stage goToLine(uint8_t) { return Stage::cycleDispatch; }

}  // namespace lectern
