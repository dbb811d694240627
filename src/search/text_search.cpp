// Text search.

#include "search/text_search.h"

#include "core/key_handlers.h"

namespace lectern {

Stage searchFrom() { return Stage::cycleRedraw; }

extern "C" {
Stage findText(uint8_t) { return Stage::cycleDispatch; }
Stage findNext(uint8_t) { return Stage::cycleDispatch; }
}

}  // namespace lectern
