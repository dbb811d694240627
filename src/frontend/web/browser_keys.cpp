// The browser key table.

#include "frontend/web/browser_keys.h"

#include <array>
#include <cstring>

#include "base/table_of.h"
#include "frontend/common/key_table.h"
#include "text/utf8_text.h"

namespace lectern::web {
namespace {

using common::Modifiers;
using common::NamedKey;
using common::TerminalKey;

// The named keys by the names KeyboardEvent gives them: the keypad by `code` (where the key is),
// the rest by `key` (what it means), so that the keypad with NumLock off gives the cursor keys.
struct NamedKeyName {
    const char* name;
    NamedKey key;
};

constexpr auto namedKeyNames = tableOf<NamedKeyName>({
    // name               key
    // clang-format off
    {"ArrowUp",           NamedKey::up},
    {"ArrowDown",         NamedKey::down},
    {"ArrowLeft",         NamedKey::left},
    {"ArrowRight",        NamedKey::right},
    {"Home",              NamedKey::home},
    {"End",               NamedKey::end},
    {"PageUp",            NamedKey::pageUp},
    {"PageDown",          NamedKey::pageDown},
    {"Insert",            NamedKey::insert},
    {"Delete",            NamedKey::deleteKey},
    {"F1",                NamedKey::f1},
    {"F2",                NamedKey::f2},
    {"F3",                NamedKey::f3},
    {"F4",                NamedKey::f4},
    {"F5",                NamedKey::f5},
    {"F6",                NamedKey::f6},
    {"F7",                NamedKey::f7},
    {"F8",                NamedKey::f8},
    {"F9",                NamedKey::f9},
    {"F10",               NamedKey::f10},
    {"F11",               NamedKey::f11},
    {"F12",               NamedKey::f12},
    {"Tab",               NamedKey::backTab},  // with Shift only; Tab alone types 09h
    {"Clear",             NamedKey::keypadBegin},  // the middle of the keypad with NumLock off
    // By code, when the keypad types its own character (NumLock on, or an operator key).
    {"Numpad0",           NamedKey::keypad0},
    {"Numpad1",           NamedKey::keypad1},
    {"Numpad2",           NamedKey::keypad2},
    {"Numpad3",           NamedKey::keypad3},
    {"Numpad4",           NamedKey::keypad4},
    {"Numpad5",           NamedKey::keypad5},
    {"Numpad6",           NamedKey::keypad6},
    {"Numpad7",           NamedKey::keypad7},
    {"Numpad8",           NamedKey::keypad8},
    {"Numpad9",           NamedKey::keypad9},
    {"NumpadDecimal",     NamedKey::keypadPoint},
    {"NumpadEnter",       NamedKey::keypadEnter},
    {"NumpadAdd",         NamedKey::keypadPlus},
    {"NumpadSubtract",    NamedKey::keypadMinus},
    {"NumpadMultiply",    NamedKey::keypadTimes},
    {"NumpadDivide",      NamedKey::keypadDivide},
    // clang-format on
});

// The keys that type a control code, by `key`.
struct ControlKeyName {
    const char* name;
    char32_t code;
};

constexpr auto controlKeyNames = tableOf<ControlKeyName>({
    {"Enter", 0x0D},
    {"Tab", 0x09},
    {"Backspace", 0x08},
    {"Escape", 0x1B},
});

constexpr char32_t deleteCharacter = 0x7F;

std::optional<NamedKey> namedKeyCalled(const std::string& name) {
    for (const NamedKeyName& entry : namedKeyNames)
        if (name == entry.name)
            return entry.key;
    return std::nullopt;
}

std::optional<char32_t> controlCodeCalled(const std::string& name) {
    for (const ControlKeyName& entry : controlKeyNames)
        if (name == entry.name)
            return entry.code;
    return std::nullopt;
}

Modifiers modifiersOf(int bits) {
    Modifiers modifiers;
    modifiers.shift = bits & shiftBit;
    modifiers.alt = bits & altBit;
    modifiers.control = bits & controlBit;
    return modifiers;
}

// The one character a `key` value types, if it types one.
std::optional<char32_t> typedCharacter(const std::string& key) {
    DecodedCharacter decoded = decodeUtf8(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    if (!decoded.valid || decoded.length != key.size())
        return std::nullopt;
    return decoded.codePoint;
}

// The letter or digit on a key by its place ("KeyA", "Digit1"): Alt on some layouts and systems
// changes `key` into another character, while the PC's Alt keystrokes go by the key.
std::optional<char32_t> characterOnKey(const std::string& code) {
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0)
        return static_cast<char32_t>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0)
        return static_cast<char32_t>(code[5]);
    if (code == "Minus")
        return U'-';
    if (code == "Equal")
        return U'=';
    if (code == "Space")
        return U' ';
    return std::nullopt;
}

// Ctrl with a character: the control code a terminal sends for it (Ctrl+S is 13h), which the key
// table turns into the PC's keystroke.
std::optional<char32_t> controlCodeOf(char32_t character) {
    if (character >= U'a' && character <= U'z')
        return character - U'a' + 1;
    if (character >= U'@' && character <= U'_')
        return character - U'@';
    if (character == U' ')
        return 0;
    return std::nullopt;
}

std::optional<TerminalKey> terminalKeyOf(const std::string& code, const std::string& key, Modifiers modifiers) {
    bool keypadCharacter = code.compare(0, 6, "Numpad") == 0 && typedCharacter(key);
    if (std::optional<NamedKey> named = namedKeyCalled(keypadCharacter ? code : key)) {
        bool plainTab = *named == NamedKey::backTab && !modifiers.shift;
        if (!plainTab)
            return TerminalKey::ofNamed(*named, modifiers);
    }
    if (std::optional<char32_t> control = controlCodeCalled(key))
        return TerminalKey::ofCharacter(*control);
    if (modifiers.alt) {
        std::optional<char32_t> character = characterOnKey(code);
        if (!character)
            return std::nullopt;
        return TerminalKey::ofCharacter(*character, Modifiers{false, true, false});
    }
    std::optional<char32_t> character = typedCharacter(key);
    if (!character)
        return std::nullopt;
    if (modifiers.control) {
        std::optional<char32_t> control = controlCodeOf(*character);
        if (!control)
            return std::nullopt;
        return TerminalKey::ofCharacter(*control);
    }
    if (*character < 0x20 || *character == deleteCharacter)
        return std::nullopt;
    return TerminalKey::ofCharacter(*character);
}

}  // namespace

std::optional<Keystroke> keystrokeOf(const std::string& code, const std::string& key, int modifiers) {
    std::optional<TerminalKey> terminalKey = terminalKeyOf(code, key, modifiersOf(modifiers));
    if (!terminalKey)
        return std::nullopt;
    return common::pcKeystrokeOf(*terminalKey);
}

std::vector<Keystroke> keystrokesOfPaste(const std::string& text) {
    std::vector<Keystroke> keystrokes;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size();) {
        DecodedCharacter decoded = decodeUtf8(bytes + at, text.size() - at);
        at += decoded.length;
        if (!decoded.valid)
            continue;
        char32_t character = decoded.codePoint;
        if (character == U'\r' && at < text.size() && text[at] == '\n')
            continue;
        if (character == U'\r' || character == U'\n' || character == U'\t')
            character = U' ';
        if (character < 0x20 || character == deleteCharacter)
            continue;
        if (std::optional<Keystroke> keystroke = common::pcKeystrokeOf(TerminalKey::ofCharacter(character)))
            keystrokes.push_back(*keystroke);
    }
    return keystrokes;
}

}  // namespace lectern::web
