#pragma once
// Key scripts for scenarios: PC keystrokes by name, typed text, and the tick each key is due at.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"

namespace lectern::testing {

// A keystroke by the name on its keycap: "Esc", "Enter", "Up", "PgDn", "F3", "Ctrl+S", "Alt+S",
// "Space", "Backspace", "Ins", "Del", "Home", "End", "Tab", "Shift+F1", "Keypad2" (NumLock on), or a
// single printable character ("S", "s", "u").
Keystroke namedKey(std::string_view name);

class KeyScript;

// A key script written as key names separated by blanks: "PgDn*3" presses PgDn three times, and
// "N281" types a go-to-line (N, the number, Enter).
KeyScript scriptOf(std::string_view keys);

class KeyScript {
public:
    KeyScript& press(std::string_view name, int times = 1);
    KeyScript& press(Keystroke keystroke);
    KeyScript& type(std::string_view text);  // printable characters with their main-row scan codes
    KeyScript& at(uint32_t tick);            // later keys are due at this tick
    KeyScript& after(uint32_t ticks);        // later keys are due this many ticks after the last one
    KeyScript& endAt(uint32_t tick);         // the run ends at the first key request from this tick on

    const std::vector<pc::ScriptedKey>& keys() const { return keys_; }
    std::optional<uint32_t> endTick() const { return endTick_; }

private:
    std::vector<pc::ScriptedKey> keys_;
    uint32_t dueTick_ = 0;
    std::optional<uint32_t> endTick_;
};

}  // namespace lectern::testing
