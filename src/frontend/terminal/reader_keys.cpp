// The reader keys, as a table in the manner of a pager's key bindings.

#include "frontend/terminal/reader_keys.h"

#include <array>

#include "console/screen.h"

namespace lectern::terminal {
namespace {

struct LessKey {
    char typed;
    Keystroke pcKey;  // character code, scan code
};

constexpr std::array<LessKey, 9> lessKeys = {{
    // typed, the PC key it stands for
    {'q', {0x1B, 0x01}},  // Esc: leave
    {'/', {'f', 0x21}},   // F: find
    {'n', {'c', 0x2E}},   // C: find again
    {' ', {0x00, 0x51}},  // PgDn
    {'b', {0x00, 0x49}},  // PgUp
    {'g', {0x00, 0x47}},  // Home
    {'G', {0x00, 0x4F}},  // End
    {'j', {0x00, 0x50}},  // Down
    {'k', {0x00, 0x48}},  // Up
}};

constexpr Keystroke upKeystroke{0x00, 0x48};
constexpr Keystroke downKeystroke{0x00, 0x50};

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
