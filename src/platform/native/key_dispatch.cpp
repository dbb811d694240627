// Key dispatch in the native build: the same slots as KeyHandlerTable, as a table of functions.

#include "shared/key_handlers.h"

namespace lectern {
namespace {

constexpr KeyHandler keyHandlers[16] = {
    jumpToBookmark, scrollLeft, scrollRight, goToTop, goToEnd, quitViewerKey, pageUp, pageDown,
    moveDown, moveUp, writeDocument, findText, findNext, goToLine, autoScrollForward, autoScrollBackward,
};

}  // namespace

Stage runKeyHandler(uint8_t slot, uint8_t digit) { return keyHandlers[slot & 15](digit); }

}  // namespace lectern
