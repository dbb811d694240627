#pragma once
// Whether the viewer, reading a key now, waits for a command key: the cursor is then parked at the
// start of the last window row (direct video) or on the footer's last cell, where drawing the footer
// through the BIOS leaves it, while a prompt puts it in its field (never in that last cell). Faces
// give their own keys a meaning only then, and mark found text then (found_text.h).

#include "platform/pc/machine.h"

namespace lectern::common {

bool waitsForCommandKey(const pc::Machine& machine);

}  // namespace lectern::common
