// Key dispatch in the native build: the same slots as KeyHandlerTable, as a table of functions.

#include "shared/key_handlers.h"

namespace lectern {
namespace {

#define LECTERN_KEY_HANDLER_ENTRY(handler, key) handler,
constexpr KeyHandler keyHandlers[keySlotCount] = {LECTERN_KEY_SLOTS(LECTERN_KEY_HANDLER_ENTRY)};
#undef LECTERN_KEY_HANDLER_ENTRY

}  // namespace

Stage runKeyHandler(uint8_t slot, uint8_t digit) { return keyHandlers[slot & 15](digit); }

}  // namespace lectern
