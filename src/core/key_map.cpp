// The key map: commands are told apart by scan code through ScanCodeTable, read from the image so
// that a patched image remaps them; only S and s go by their character.

#include "core/key_map.h"

#include "console/services.h"
#include "image/segment.h"

namespace lectern {
namespace {

constexpr uint8_t firstFunctionKey = 0x3B;  // F1
constexpr uint8_t lastFunctionKey = 0x44;   // F10

}  // namespace

CommandKey readCommandKey() {
    for (;;) {
        Keystroke key = readKey();
        if (key.character == 'S' || key.character == 's') {
            flags().directVideo ^= 1;
            continue;
        }
        for (uint8_t position = 0; position < scanCodeCount; ++position) {
            if (image().scanCodeTable[position] == key.scanCode)
                return CommandKey{static_cast<uint8_t>(position + 1), 0};
        }
        if (key.scanCode >= firstFunctionKey && key.scanCode <= lastFunctionKey) {
            uint8_t digit = key.scanCode == lastFunctionKey ? '0' : static_cast<uint8_t>(key.scanCode - 0x0A);
            return CommandKey{0, digit};
        }
    }
}

}  // namespace lectern
