#pragma once
// Keystrokes to command slots.

#include <stdint.h>

namespace lectern {

struct CommandKey {
    uint8_t slot;   // 0 to 15
    uint8_t digit;  // for slot 0: the bookmark digit "1" to "9", "0" for F10
};

// Waits for a command key. S and s flip directVideo on the way; every key that is no command is
// dropped without a sign.
CommandKey readCommandKey();

}  // namespace lectern
