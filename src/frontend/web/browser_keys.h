#pragma once
// Browser keys to PC keystrokes. A KeyboardEvent names its key twice: `code`, the key's place on the
// keyboard ("Numpad4", "KeyA"), and `key`, what it means with the modifiers and layout in force
// ("ArrowLeft", "4", "a"). The named keys are looked up by those names in one table and then go
// through the terminal's key table, so both faces give the PC the same keystroke for the same key.

#include <optional>
#include <string>
#include <vector>

#include "console/services.h"
#include "frontend/common/terminal_key.h"

namespace lectern::web {

// The modifier bits the page passes with a key.
enum ModifierBit : int { shiftBit = 1, altBit = 2, controlBit = 4 };

// The keystroke a PC gives for the key, or nothing for keys the viewer's keyboard service does not
// give (F11, F12, Ctrl+Up, characters outside code page 437).
std::optional<Keystroke> keystrokeOf(const std::string& code, const std::string& key, int modifiers);

// The keystrokes that type pasted text (UTF-8) into a prompt: each character code page 437 holds,
// with line ends and tabs as blanks, since a prompt takes one line; other characters are left out.
std::vector<Keystroke> keystrokesOfPaste(const std::string& text);

}  // namespace lectern::web
