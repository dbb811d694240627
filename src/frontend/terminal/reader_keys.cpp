// The reader keys, as a table in the manner of a pager's key bindings.

#include "frontend/terminal/reader_keys.h"

#include "console/screen.h"
#include "shared/characters.h"
#include "shared/scan_codes.h"

namespace lectern::terminal {
namespace {

struct LessKey {
    char typed;
    Keystroke pcKey;  // character code, scan code
};

constexpr LessKey lessKeys[] = {
    // typed, the PC key it stands for
    {'q', {escapeCharacter, escapeScanCode}},  // Esc: leave
    {'/', {'f', fScanCode}},                   // F: find
    {'n', {'c', cScanCode}},                   // C: find again
    {' ', {0x00, pageDownScanCode}},           // PgDn
    {'b', {0x00, pageUpScanCode}},             // PgUp
    {'g', {0x00, homeScanCode}},               // Home
    {'G', {0x00, endScanCode}},                // End
    {'j', {0x00, downScanCode}},               // Down
    {'k', {0x00, upScanCode}},                 // Up
};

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

std::optional<Keystroke> lessKeyOf(Keystroke keystroke) {
    for (const LessKey& entry : lessKeys)
        if (keystroke.character == static_cast<uint8_t>(entry.typed))
            return entry.pcKey;
    return std::nullopt;
}

Keystroke wheelKeystroke(bool towardsTheEnd) { return towardsTheEnd ? downKeystroke : upKeystroke; }

}  // namespace lectern::terminal
