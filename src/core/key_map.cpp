// The key map: commands are told apart by scan code through ScanCodeTable, read from the image so
// that a patched image remaps them; only S and s go by their character.

#include "core/key_map.h"

#include "console/services.h"
#include "image/segment.h"
#include "shared/scan_codes.h"

namespace lectern {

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
        if (key.scanCode >= firstFunctionKeyScanCode && key.scanCode <= lastFunctionKeyScanCode) {
            uint8_t digit = key.scanCode == lastFunctionKeyScanCode
                                ? '0'
                                : static_cast<uint8_t>(key.scanCode - firstFunctionKeyScanCode + '1');
            return CommandKey{0, digit};
        }
    }
}

}  // namespace lectern
