// The key table. Every keystroke is written as the word the BIOS returns in AX: the scan code in the
// high byte, the character code in the low byte (4800h is Up, 1F13h is Ctrl+S).

#include "frontend/common/key_table.h"

#include <array>
#include <cstdint>

#include "base/table_of.h"
#include "frontend/common/glyphs.h"

namespace lectern::common {
namespace {

// A key the BIOS gives nothing for.
constexpr uint16_t noKeystroke = 0xFFFF;

// The named keys, alone and with each modifier. With more than one modifier the first one in the
// order control, alt, shift decides.
struct NamedKeyRow {
    NamedKey key;
    uint16_t plain;
    uint16_t shift;
    uint16_t control;
    uint16_t alt;
};

constexpr std::array<NamedKeyRow, namedKeyCount> namedKeyTable = {{
    // key                     plain   shift   control alt
    // clang-format off
    {NamedKey::up,             0x4800, 0x4800, noKeystroke, noKeystroke},
    {NamedKey::down,           0x5000, 0x5000, noKeystroke, noKeystroke},
    {NamedKey::left,           0x4B00, 0x4B00, 0x7300, noKeystroke},
    {NamedKey::right,          0x4D00, 0x4D00, 0x7400, noKeystroke},
    {NamedKey::home,           0x4700, 0x4700, 0x7700, noKeystroke},
    {NamedKey::end,            0x4F00, 0x4F00, 0x7500, noKeystroke},
    {NamedKey::pageUp,         0x4900, 0x4900, 0x8400, noKeystroke},
    {NamedKey::pageDown,       0x5100, 0x5100, 0x7600, noKeystroke},
    {NamedKey::insert,         0x5200, 0x5200, noKeystroke, noKeystroke},
    {NamedKey::deleteKey,      0x5300, 0x5300, noKeystroke, noKeystroke},
    {NamedKey::backTab,        0x0F00, 0x0F00, noKeystroke, noKeystroke},
    {NamedKey::f1,             0x3B00, 0x5400, 0x5E00, 0x6800},
    {NamedKey::f2,             0x3C00, 0x5500, 0x5F00, 0x6900},
    {NamedKey::f3,             0x3D00, 0x5600, 0x6000, 0x6A00},
    {NamedKey::f4,             0x3E00, 0x5700, 0x6100, 0x6B00},
    {NamedKey::f5,             0x3F00, 0x5800, 0x6200, 0x6C00},
    {NamedKey::f6,             0x4000, 0x5900, 0x6300, 0x6D00},
    {NamedKey::f7,             0x4100, 0x5A00, 0x6400, 0x6E00},
    {NamedKey::f8,             0x4200, 0x5B00, 0x6500, 0x6F00},
    {NamedKey::f9,             0x4300, 0x5C00, 0x6600, 0x7000},
    {NamedKey::f10,            0x4400, 0x5D00, 0x6700, 0x7100},
    {NamedKey::f11,            noKeystroke, noKeystroke, noKeystroke, noKeystroke},
    {NamedKey::f12,            noKeystroke, noKeystroke, noKeystroke, noKeystroke},
    // The keypad with NumLock on gives its digit with the scan code of the cursor key printed on
    // it; Shift undoes NumLock.
    {NamedKey::keypad0,        0x5230, 0x5200, noKeystroke, noKeystroke},
    {NamedKey::keypad1,        0x4F31, 0x4F00, 0x7500, noKeystroke},
    {NamedKey::keypad2,        0x5032, 0x5000, noKeystroke, noKeystroke},
    {NamedKey::keypad3,        0x5133, 0x5100, 0x7600, noKeystroke},
    {NamedKey::keypad4,        0x4B34, 0x4B00, 0x7300, noKeystroke},
    {NamedKey::keypad5,        0x4C35, noKeystroke, noKeystroke, noKeystroke},
    {NamedKey::keypad6,        0x4D36, 0x4D00, 0x7400, noKeystroke},
    {NamedKey::keypad7,        0x4737, 0x4700, 0x7700, noKeystroke},
    {NamedKey::keypad8,        0x4838, 0x4800, noKeystroke, noKeystroke},
    {NamedKey::keypad9,        0x4939, 0x4900, 0x8400, noKeystroke},
    {NamedKey::keypadPoint,    0x532E, 0x5300, noKeystroke, noKeystroke},
    {NamedKey::keypadEnter,    0x1C0D, 0x1C0D, 0x1C0A, noKeystroke},
    {NamedKey::keypadPlus,     0x4E2B, 0x4E2B, noKeystroke, noKeystroke},
    {NamedKey::keypadMinus,    0x4A2D, 0x4A2D, noKeystroke, noKeystroke},
    {NamedKey::keypadTimes,    0x372A, 0x372A, noKeystroke, noKeystroke},
    {NamedKey::keypadDivide,   0x352F, 0x352F, noKeystroke, noKeystroke},
    {NamedKey::keypadBegin,    noKeystroke, noKeystroke, noKeystroke, noKeystroke},
    // A PC has no wheel; the terminal input turns it into cursor keys where that makes sense.
    {NamedKey::wheelUp,        noKeystroke, noKeystroke, noKeystroke, noKeystroke},
    {NamedKey::wheelDown,      noKeystroke, noKeystroke, noKeystroke, noKeystroke},
    // clang-format on
}};
static_assert(namedKeyTable.size() == namedKeyCount, "a row for every named key");

constexpr bool rowsInKeyOrder() {
    for (size_t index = 0; index < namedKeyTable.size(); ++index)
        if (static_cast<size_t>(namedKeyTable[index].key) != index)
            return false;
    return true;
}
static_assert(rowsInKeyOrder(), "the table is looked up by key");

// The scan codes of the printable ASCII characters, 20h to 7Eh, on a US keyboard: the key that
// types the character, with or without Shift.
constexpr auto characterScanCodes = tableOf<uint8_t>({
    //   !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /
    // clang-format off
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0   1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // @   A     B     C     D     E     F     G     H     I     J     K     L     M     N     O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // P   Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // `   a     b     c     d     e     f     g     h     i     j     k     l     m     n     o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // p   q     r     s     t     u     v     w     x     y     z     {     |     }     ~
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
    // clang-format on
});
static_assert(characterScanCodes.size() == 0x7F - 0x20, "a scan code for every printable ASCII character");

// The control codes 00h to 1Fh as a terminal sends them: Ctrl with a letter or a symbol key, and
// the keys that send control codes themselves (Backspace as ^H, Tab, Enter, Esc).
constexpr auto controlKeystrokes = tableOf<uint16_t>({
    // clang-format off
    0x3920,  // 00h Ctrl+Space, which PCs give as a space (terminals send NUL for Ctrl+@ too)
    0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207,  // Ctrl+A to Ctrl+G
    0x0E08,  // 08h Backspace (Ctrl+H sends the same code)
    0x0F09,  // 09h Tab (Ctrl+I)
    0x240A,  // 0Ah Ctrl+J
    0x250B, 0x260C,  // Ctrl+K, Ctrl+L
    0x1C0D,  // 0Dh Enter (Ctrl+M)
    0x310E, 0x180F, 0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117, 0x2D18, 0x1519,
    0x2C1A,  // Ctrl+N to Ctrl+Z
    0x011B,  // 1Bh Esc
    0x2B1C,  // 1Ch Ctrl+Backslash
    0x1B1D,  // 1Dh Ctrl+]
    0x071E,  // 1Eh Ctrl+^ (Ctrl+6)
    0x0C1F,  // 1Fh Ctrl+_ (Ctrl+-)
    // clang-format on
});
static_assert(controlKeystrokes.size() == 0x20, "a keystroke for every control code");

// Terminals send DEL (7Fh) for the Backspace key.
constexpr uint16_t backspaceKeystroke = 0x0E08;

// Alt with the digit row: Alt+1 to Alt+9, Alt+0, Alt+-, Alt+= have scan codes of their own.
constexpr auto altDigitRow = tableOf<char>({'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '='});
constexpr uint8_t firstAltDigitScanCode = 0x78;
constexpr uint16_t altSpaceKeystroke = 0x3920;

Keystroke keystrokeOf(uint16_t word) { return Keystroke{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)}; }

std::optional<Keystroke> named(const TerminalKey& key) {
    const NamedKeyRow& row = namedKeyTable[static_cast<size_t>(key.named)];
    uint16_t word = key.modifiers.control ? row.control
                    : key.modifiers.alt   ? row.alt
                    : key.modifiers.shift ? row.shift
                                          : row.plain;
    if (word == noKeystroke)
        return std::nullopt;
    return keystrokeOf(word);
}

std::optional<Keystroke> withAlt(char32_t character) {
    if (character == ' ')
        return keystrokeOf(altSpaceKeystroke);
    for (size_t index = 0; index < altDigitRow.size(); ++index)
        if (character == static_cast<char32_t>(altDigitRow[index]))
            return Keystroke{0, static_cast<uint8_t>(firstAltDigitScanCode + index)};
    bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    if (!letter)
        return std::nullopt;
    return Keystroke{0, characterScanCodes[character - 0x20]};
}

std::optional<Keystroke> character(const TerminalKey& key) {
    char32_t character = key.character;
    if (key.modifiers.alt)
        return withAlt(character);
    if (character < 0x20)
        return keystrokeOf(controlKeystrokes[character]);
    if (character == 0x7F)
        return keystrokeOf(backspaceKeystroke);
    if (character < 0x7F)
        return Keystroke{static_cast<uint8_t>(character), characterScanCodes[character - 0x20]};
    // Other characters arrive as a PC gives characters typed by their code: with scan code 0.
    std::optional<uint8_t> code = characterOf(character);
    if (!code)
        return std::nullopt;
    return Keystroke{*code, 0};
}

}  // namespace

std::optional<Keystroke> pcKeystrokeOf(const TerminalKey& key) {
    return key.kind == TerminalKey::Kind::named ? named(key) : character(key);
}

}  // namespace lectern::common
