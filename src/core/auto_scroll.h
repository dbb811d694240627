#pragma once
// Auto-scroll: one line at a time, timed by the BIOS tick count, until a key or the document ends it.

#include <stdint.h>

#include "shared/stage.h"

namespace lectern {

enum class ScrollDirection : uint8_t { forward = 0, backward = 1 };

Stage autoScroll(ScrollDirection direction);

}  // namespace lectern
