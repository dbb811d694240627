#pragma once
// The sixteen command slots and their handlers. Each handler takes the bookmark digit (only the
// function-key slot uses it) and returns the stage the cycle continues at. The DOS image keeps their
// 16-bit code offsets in KeyHandlerTable; the native build dispatches through an equal C++ table.

#include <stdint.h>

#include "image/layout.h"
#include "shared/key_slots.h"
#include "shared/stage.h"

namespace lectern {

using KeyHandler = Stage (*)(uint8_t digit);

// The handlers, one per slot of shared/key_slots.h.
#define LECTERN_DECLARE_KEY_HANDLER(handler, key) Stage handler(uint8_t digit);
extern "C" {
LECTERN_KEY_SLOTS(LECTERN_DECLARE_KEY_HANDLER)
}
#undef LECTERN_DECLARE_KEY_HANDLER

// The slot numbers by handler: jumpToBookmarkSlot is 0, and so on.
#define LECTERN_KEY_SLOT_NUMBER(handler, key) handler##Slot,
enum KeySlot : uint8_t { LECTERN_KEY_SLOTS(LECTERN_KEY_SLOT_NUMBER) keySlotsListed };
#undef LECTERN_KEY_SLOT_NUMBER
static_assert(keySlotsListed == keySlotCount, "KeyHandlerTable has a handler for every slot");

constexpr uint8_t functionKeySlot = jumpToBookmarkSlot;
constexpr uint8_t escapeSlot = quitViewerKeySlot;
constexpr uint8_t upSlot = moveUpSlot;

// Runs the handler of a slot: through KeyHandlerTable on DOS, through the C++ table natively.
Stage runKeyHandler(uint8_t slot, uint8_t digit);

}  // namespace lectern
