#pragma once
// PC keystrokes by the names on their keycaps, as key scripts write them: "Esc", "Enter", "PgDn",
// "F3", "Ctrl+S", "Alt+S", "Space", "Keypad2" (NumLock on), or one printable character ("S", "u").
// The keystroke is what the BIOS keyboard service gives for the key on a US layout.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/services.h"

namespace lectern::pc {

std::optional<Keystroke> keystrokeNamed(std::string_view name);

// A printable character typed on the main rows, with the scan code of its key.
Keystroke typedKeystroke(char character);

// A list of keys as a user writes one, separated by spaces: "PgDn PgDn F zebra Enter". A word that
// names a key is that key; any other word is typed character by character. Returns the word that is
// neither a key nor printable ASCII text when there is one.
struct KeyList {
    std::vector<Keystroke> keystrokes;
    std::optional<std::string> badWord;
};
KeyList keystrokesOf(std::string_view text);

// The names that keystrokeNamed knows, besides single characters, for messages and help.
std::vector<std::string> keyNames();

}  // namespace lectern::pc
