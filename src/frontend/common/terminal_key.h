#pragma once
// A key as a terminal reports it: a character (control codes included) or one of the named keys,
// with the modifiers the terminal encoded. The decoder makes these from the bytes the terminal
// sends; the key table turns them into PC keystrokes.

#include <cstdint>

namespace lectern::common {

enum class NamedKey : uint8_t {
    // clang-format off
    up, down, left, right, home, end, pageUp, pageDown, insert, deleteKey, backTab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    // The numeric keypad in application mode, as its keys are labelled with NumLock on.
    keypad0, keypad1, keypad2, keypad3, keypad4, keypad5, keypad6, keypad7, keypad8, keypad9,
    keypadPoint, keypadEnter, keypadPlus, keypadMinus, keypadTimes, keypadDivide,
    // clang-format on
    keypadBegin,  // the middle key with NumLock off
    // The mouse wheel, as a terminal reports it when asked to.
    wheelUp,
    wheelDown,
};
constexpr int namedKeyCount = static_cast<int>(NamedKey::wheelDown) + 1;

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool control = false;

    bool operator==(const Modifiers& other) const {
        return shift == other.shift && alt == other.alt && control == other.control;
    }
};

struct TerminalKey {
    enum class Kind : uint8_t { character, named };

    Kind kind = Kind::character;
    char32_t character = 0;         // for Kind::character: a Unicode character or a control code
    NamedKey named = NamedKey::up;  // for Kind::named
    Modifiers modifiers;

    static TerminalKey ofCharacter(char32_t character, Modifiers modifiers = {}) {
        TerminalKey key;
        key.character = character;
        key.modifiers = modifiers;
        return key;
    }
    static TerminalKey ofNamed(NamedKey named, Modifiers modifiers = {}) {
        TerminalKey key;
        key.kind = Kind::named;
        key.named = named;
        key.modifiers = modifiers;
        return key;
    }
    bool operator==(const TerminalKey& other) const {
        return kind == other.kind && modifiers == other.modifiers &&
               (kind == Kind::character ? character == other.character : named == other.named);
    }
};

}  // namespace lectern::common
