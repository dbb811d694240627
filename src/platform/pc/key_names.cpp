// Key names to PC keystrokes (character code, scan code), as the BIOS reports them.

#include "platform/pc/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/nearest_name.h"
#include "base/table_of.h"

namespace lectern::pc {
namespace {

// Turns the words of a key list into character and scan code pairs, using constant tables only.
// keystrokesOf walks the text from left to right: a bare word goes through keystrokeNamed, which
// tries the table and then a single printable character, while quoted text goes character by
// character through typedKeystroke. A word that is not accepted goes to nearestKeyName, whose
// answer ends up in the error message and is never typed.
struct NamedKeystroke {
    std::string_view name;
    uint8_t character;
    uint8_t scanCode;
};

// Keys that give no character have code 0 and are told apart by scan code. Keypad digits share
// scan codes with the navigation keys, so only the character separates Keypad2 ('2', 50h) from
// Down (0, 50h). Ctrl+S has the control code 13h, which is 'S' (53h) less 40h.
constexpr auto namedKeystrokes = tableOf<NamedKeystroke>({
    // name, character code, scan code
    {"Esc", 0x1B, 0x01},    {"Enter", 0x0D, 0x1C},      {"Backspace", 0x08, 0x0E}, {"Tab", 0x09, 0x0F},
    {"Space", 0x20, 0x39},  {"Up", 0x00, 0x48},         {"Down", 0x00, 0x50},      {"Left", 0x00, 0x4B},
    {"Right", 0x00, 0x4D},  {"PgUp", 0x00, 0x49},       {"PgDn", 0x00, 0x51},      {"Home", 0x00, 0x47},
    {"End", 0x00, 0x4F},    {"Ins", 0x00, 0x52},        {"Del", 0x00, 0x53},       {"F1", 0x00, 0x3B},
    {"F2", 0x00, 0x3C},     {"F3", 0x00, 0x3D},         {"F4", 0x00, 0x3E},        {"F5", 0x00, 0x3F},
    {"F6", 0x00, 0x40},     {"F7", 0x00, 0x41},         {"F8", 0x00, 0x42},        {"F9", 0x00, 0x43},
    {"F10", 0x00, 0x44},    {"Shift+F1", 0x00, 0x54},   {"Ctrl+S", 0x13, 0x1F},    {"Alt+S", 0x00, 0x1F},
    {"Ctrl+U", 0x15, 0x16}, {"Alt+U", 0x00, 0x16},      {"Keypad2", '2', 0x50},    {"Keypad9", '9', 0x49},
    {"Keypad0", '0', 0x52}, {"KeypadPoint", '.', 0x53}, {"Keypad4", '4', 0x4B},    {"Keypad7", '7', 0x47},
});

// What keys are also called, on other keyboards and in other programs, for suggestions: each is
// refused like any unknown word, with the name used here.
struct OtherKeyName {
    std::string_view name;
    std::string_view keyName;
};
// nearestKeyName hands the second name back without looking it up, so it must be spelt as in
// namedKeystrokes.
constexpr auto otherKeyNames = tableOf<OtherKeyName>({
    // clang-format off
    {"PageDown", "PgDn"}, {"PageUp", "PgUp"}, {"Escape", "Esc"},     {"Return", "Enter"}, {"Insert", "Ins"},
    {"Delete", "Del"},    {"Spacebar", "Space"}, {"BkSp", "Backspace"}, {"Ret", "Enter"},
    // clang-format on
});

// Main-row scan codes of the printable characters, by character.
uint8_t scanCodeOf(char character) {
    // Each row lists its keys in scan code order without gaps, so a code is the row's start plus
    // the position: 'e' is third in the second row, giving 10h + 2 = 12h. The last row starts with
    // the backslash, so 'z' is 2Ch.
    static const std::string_view rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const uint8_t rowStarts[] = {0x02, 0x10, 0x1E, 0x2B};
    // Lines up with the digit row position by position: '&' is at 6, as is '7', so both give 02h +
    // 6 = 08h.
    static const std::string_view shifted = "!@#$%^&*()_+";
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    if (auto at = shifted.find(character); at != std::string_view::npos)
        lower = rows[0][at];
    if (character == ' ')
        return 0x39;
    for (size_t row = 0; row < 4; ++row)
        if (auto at = rows[row].find(lower); at != std::string_view::npos)
            return static_cast<uint8_t>(rowStarts[row] + at);
    return 0x00;
}

}  // namespace

std::optional<Keystroke> keystrokeNamed(std::string_view name) {
    for (const NamedKeystroke& key : namedKeystrokes)
        if (key.name == name)
            return Keystroke{key.character, key.scanCode};
    // The length test keeps a longer unknown word from being typed by its first letter. 'S' and
    // 's' share scan code 1Fh and differ only in character.
    if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0])))
        return typedKeystroke(name[0]);
    return std::nullopt;
}

Keystroke typedKeystroke(char character) { return Keystroke{static_cast<uint8_t>(character), scanCodeOf(character)}; }

std::optional<std::string> nearestKeyName(std::string_view word) {
    for (const OtherKeyName& other : otherKeyNames)
        if (inLowerCase(word) == inLowerCase(other.name))
            return std::string(other.keyName);
    return closestName(word, keyNames(), LetterCase::ignored);
}

// The first bad word refuses the whole list, and the keystrokes gathered before it are dropped.
// Blank text gives an empty list.
Result<std::vector<Keystroke>> keystrokesOf(std::string_view text) {
    std::vector<Keystroke> keystrokes;
    size_t position = 0;
    while (position < text.size()) {
        if (text[position] == ' ') {
            ++position;
            continue;
        }
        if (text[position] == '"') {
            size_t closing = text.find('"', position + 1);
            if (closing == std::string_view::npos)
                return Error{"the text " + std::string(text.substr(position)) + " has no closing '\"'"};
            std::string_view typed = text.substr(position + 1, closing - position - 1);
            for (char character : typed) {
                if (!std::isprint(static_cast<unsigned char>(character)))
                    return Error{"'" + std::string(typed) + "' is neither a key name nor printable text"};
                keystrokes.push_back(typedKeystroke(character));
            }
            // No space is needed after the closing quote: "ab"Enter gives a, b and Enter.
            position = closing + 1;
            continue;
        }
        size_t end = std::min(text.find(' ', position), text.size());
        std::string_view word = text.substr(position, end - position);
        position = end;
        if (std::optional<Keystroke> key = keystrokeNamed(word)) {
            keystrokes.push_back(*key);
            continue;
        }
        // Checked before the advice below to use quotes, because quoted text refuses unprintable
        // characters too.
        if (std::any_of(word.begin(), word.end(),
                        [](char character) { return !std::isprint(static_cast<unsigned char>(character)); }))
            return Error{"'" + std::string(word) + "' is neither a key name nor printable text"};
        std::string fault = "'" + std::string(word) + "' is no key name";
        if (std::optional<std::string> nearest = nearestKeyName(word))
            fault += "; did you mean '" + *nearest + "'?";
        return Error{fault + " (text to type goes in double quotes: \"" + std::string(word) + "\")"};
    }
    return keystrokes;
}

std::vector<std::string> keyNames() {
    std::vector<std::string> names;
    for (const NamedKeystroke& key : namedKeystrokes)
        names.emplace_back(key.name);
    return names;
}

}  // namespace lectern::pc
