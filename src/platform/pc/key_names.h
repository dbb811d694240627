#pragma once
// PC keystrokes by the names on their keycaps, as key scripts write them: "Esc", "Enter", "PgDn",
// "F3", "Ctrl+S", "Alt+S", "Space", "Keypad2" (NumLock on), or one printable character ("S", "u").
// The keystroke is what the BIOS keyboard service gives for the key on a US layout.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "console/services.h"

namespace lectern::pc {

std::optional<Keystroke> keystrokeNamed(std::string_view name);

// A printable character typed on the main rows, with the scan code of its key.
Keystroke typedKeystroke(char character);

// A list of keys as a user writes one, separated by spaces: "PgDn PgDn F \"zebra\" Enter". A word
// that names a key is that key; text in double quotes is typed character by character, spaces
// included. Any other word is refused, with the key name nearest to it, so that a misspelt key is
// never typed as letters.
Result<std::vector<Keystroke>> keystrokesOf(std::string_view text);

// The key name that a word which names no key most likely meant ("PgDn" for "PageDown" or "pgdn").
std::optional<std::string> nearestKeyName(std::string_view word);

// The names that keystrokeNamed knows, besides single characters, for messages and help.
std::vector<std::string> keyNames();

}  // namespace lectern::pc
