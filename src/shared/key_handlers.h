#pragma once
// The sixteen command slots and their handlers. Each handler takes the bookmark digit (only the
// function-key slot uses it) and returns the stage the cycle continues at. The DOS image keeps their
// 16-bit code offsets in KeyHandlerTable; the native build dispatches through an equal C++ table.

#include <stdint.h>

#include "shared/stage.h"

namespace lectern {

using KeyHandler = Stage (*)(uint8_t digit);

extern "C" {
Stage jumpToBookmark(uint8_t digit);  // slot 0, F1 to F10
Stage scrollLeft(uint8_t);            // 1
Stage scrollRight(uint8_t);           // 2
Stage goToTop(uint8_t);               // 3
Stage goToEnd(uint8_t);               // 4
Stage quitViewerKey(uint8_t);         // 5
Stage pageUp(uint8_t);                // 6
Stage pageDown(uint8_t);              // 7
Stage moveDown(uint8_t);              // 8
Stage moveUp(uint8_t);                // 9
Stage writeDocument(uint8_t);         // 10
Stage findText(uint8_t);              // 11
Stage findNext(uint8_t);              // 12
Stage goToLine(uint8_t);              // 13
Stage autoScrollForward(uint8_t);     // 14
Stage autoScrollBackward(uint8_t);    // 15
}

constexpr uint8_t functionKeySlot = 0;
constexpr uint8_t escapeSlot = 5;
constexpr uint8_t upSlot = 9;

// Runs the handler of a slot: through KeyHandlerTable on DOS, through the C++ table natively.
Stage runKeyHandler(uint8_t slot, uint8_t digit);

}  // namespace lectern
