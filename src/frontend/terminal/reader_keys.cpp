// The reader keys.

#include "frontend/terminal/reader_keys.h"

#include "shared/scan_codes.h"

namespace lectern::terminal {
namespace {

// Recognises the help keys by character alone, so H is not one, and turns a wheel direction into a
// single Up or Down keystroke.
constexpr Keystroke upKeystroke{0x00, upScanCode};
constexpr Keystroke downKeystroke{0x00, downScanCode};

}  // namespace

bool isHelpKey(Keystroke keystroke) { return keystroke.character == '?' || keystroke.character == 'h'; }

Keystroke wheelKeystroke(bool towardsTheEnd) { return towardsTheEnd ? downKeystroke : upKeystroke; }

}  // namespace lectern::terminal
