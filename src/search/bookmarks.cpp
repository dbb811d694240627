// Bookmarks.

#include "core/key_handlers.h"

namespace lectern {

extern "C" Stage jumpToBookmark(uint8_t) { return Stage::cycleDispatch; }

}  // namespace lectern
