#pragma once
// Terminal keys to PC keystrokes: the character code and the scan code that the BIOS keyboard
// service would give for the same key on a PC with a US layout.

#include <optional>

#include "console/services.h"
#include "frontend/common/terminal_key.h"

namespace lectern::common {

// The keystroke a PC gives for the key, or nothing when the BIOS keyboard service the viewer uses
// (INT 16h function 00h) gives nothing for it: keys that only enhanced keyboards have, such as
// F11, F12 or Ctrl+Up, and characters outside code page 437.
std::optional<Keystroke> pcKeystrokeOf(const TerminalKey& key);

}  // namespace lectern::common
