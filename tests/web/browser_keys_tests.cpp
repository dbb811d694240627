// The page's keys: KeyboardEvent names to the keystrokes a PC gives, and pasted text to the
// keystrokes that type it.

#include <gtest/gtest.h>

#include "frontend/web/browser_keys.h"

namespace lectern::web {
namespace {

struct KeyCase {
    const char* code;
    const char* key;
    int modifiers;
    std::optional<uint16_t> keystroke;  // scan code in the high byte, character in the low one
};

std::optional<uint16_t> wordOf(std::optional<Keystroke> keystroke) {
    if (!keystroke)
        return std::nullopt;
    return static_cast<uint16_t>(keystroke->scanCode << 8 | keystroke->character);
}

TEST(BrowserKeys, giveThePcKeystrokeForEachKey) {
    const KeyCase cases[] = {
        {"ArrowUp", "ArrowUp", 0, 0x4800},
        {"PageDown", "PageDown", 0, 0x5100},
        {"PageDown", "PageDown", controlBit, 0x7600},
        {"F1", "F1", 0, 0x3B00},
        {"F1", "F1", shiftBit, 0x5400},
        {"F10", "F10", 0, 0x4400},
        {"Escape", "Escape", 0, 0x011B},
        {"Enter", "Enter", 0, 0x1C0D},
        {"Backspace", "Backspace", 0, 0x0E08},
        {"Tab", "Tab", 0, 0x0F09},
        {"Tab", "Tab", shiftBit, 0x0F00},
        {"KeyS", "s", 0, 0x1F73},
        {"KeyS", "S", shiftBit, 0x1F53},
        {"KeyS", "s", controlBit, 0x1F13},
        {"KeyS", "\xC3\x9F", altBit, 0x1F00},  // Alt+S gives "ß" on some systems: the key counts
        {"Digit1", "1", altBit, 0x7800},
        {"Space", " ", 0, 0x3920},
        {"Numpad4", "4", 0, 0x4B34},          // NumLock on: the digit
        {"Numpad4", "ArrowLeft", 0, 0x4B00},  // NumLock off: the cursor key
        {"NumpadEnter", "Enter", 0, 0x1C0D},
        {"KeyE", "\xC3\xA9", 0, 0x0082},  // é, typed by its code page 437 code
        {"F11", "F11", 0, std::nullopt},
        {"ArrowUp", "ArrowUp", controlBit, std::nullopt},
        {"ShiftLeft", "Shift", shiftBit, std::nullopt},
        {"KeyE", "\xE2\x82\xAC", 0, std::nullopt},  // €: not in code page 437
    };
    for (const KeyCase& keyCase : cases) {
        SCOPED_TRACE(std::string(keyCase.code) + " " + keyCase.key + " " + std::to_string(keyCase.modifiers));
        EXPECT_EQ(wordOf(keystrokeOf(keyCase.code, keyCase.key, keyCase.modifiers)), keyCase.keystroke);
    }
}

TEST(BrowserKeys, typePastedTextOnOneLine) {
    std::vector<Keystroke> keystrokes = keystrokesOfPaste("ab\r\nc\td\xE2\x82\xAC\xC3\xA9\n");
    std::string typed;
    for (const Keystroke& keystroke : keystrokes)
        typed += static_cast<char>(keystroke.character);
    EXPECT_EQ(typed, "ab c d\x82 ") << "line ends and tabs as blanks, € left out, é as 82h";
    ASSERT_FALSE(keystrokes.empty());
    EXPECT_EQ(keystrokes[0].scanCode, 0x1E) << "ASCII with the scan code of its key";
}

}  // namespace
}  // namespace lectern::web
