// The reader keys.

#include "frontend/terminal/reader_keys.h"

#include "console/screen.h"
#include "shared/characters.h"
#include "shared/scan_codes.h"

namespace lectern::terminal {
namespace {

constexpr Keystroke upKeystroke{0x00, upScanCode};
constexpr Keystroke downKeystroke{0x00, downScanCode};

}  // namespace

bool waitsForCommandKey(const pc::Machine& machine) {
    CursorPosition cursor = machine.cursor();
    bool parked = cursor.row == lastWindowRow && cursor.column == 0;
    bool afterTheFooter = cursor.row == footerRow && cursor.column == screenWidth - 1;
    return parked || afterTheFooter;
}

bool isHelpKey(Keystroke keystroke) { return keystroke.character == '?' || keystroke.character == 'h'; }

Keystroke wheelKeystroke(bool towardsTheEnd) { return towardsTheEnd ? downKeystroke : upKeystroke; }

}  // namespace lectern::terminal
