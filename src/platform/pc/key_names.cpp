// Key names to PC keystrokes (character code, scan code), as the BIOS reports them.

#include "platform/pc/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace lectern::pc {
namespace {

struct NamedKeystroke {
    std::string_view name;
    uint8_t character;
    uint8_t scanCode;
};

constexpr std::array<NamedKeystroke, 36> namedKeystrokes{{
    // name, character code, scan code
    {"Esc", 0x1B, 0x01},       {"Enter", 0x0D, 0x1C},     {"Backspace", 0x08, 0x0E},
    {"Tab", 0x09, 0x0F},       {"Space", 0x20, 0x39},     {"Up", 0x00, 0x48},
    {"Down", 0x00, 0x50},      {"Left", 0x00, 0x4B},      {"Right", 0x00, 0x4D},
    {"PgUp", 0x00, 0x49},      {"PgDn", 0x00, 0x51},      {"Home", 0x00, 0x47},
    {"End", 0x00, 0x4F},       {"Ins", 0x00, 0x52},       {"Del", 0x00, 0x53},
    {"F1", 0x00, 0x3B},        {"F2", 0x00, 0x3C},        {"F3", 0x00, 0x3D},
    {"F4", 0x00, 0x3E},        {"F5", 0x00, 0x3F},        {"F6", 0x00, 0x40},
    {"F7", 0x00, 0x41},        {"F8", 0x00, 0x42},        {"F9", 0x00, 0x43},
    {"F10", 0x00, 0x44},       {"Shift+F1", 0x00, 0x54},  {"Ctrl+S", 0x13, 0x1F},
    {"Alt+S", 0x00, 0x1F},     {"Ctrl+U", 0x15, 0x16},    {"Alt+U", 0x00, 0x16},
    {"Keypad2", '2', 0x50},    {"Keypad9", '9', 0x49},    {"Keypad0", '0', 0x52},
    {"KeypadPoint", '.', 0x53}, {"Keypad4", '4', 0x4B},   {"Keypad7", '7', 0x47},
}};

// Main-row scan codes of the printable characters, by character.
uint8_t scanCodeOf(char character) {
    static const std::string_view rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const uint8_t rowStarts[] = {0x02, 0x10, 0x1E, 0x2B};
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
    if (name.size() == 1 && std::isprint(static_cast<unsigned char>(name[0])))
        return typedKeystroke(name[0]);
    return std::nullopt;
}

Keystroke typedKeystroke(char character) { return Keystroke{static_cast<uint8_t>(character), scanCodeOf(character)}; }

KeyList keystrokesOf(std::string_view text) {
    KeyList list;
    size_t position = 0;
    while (position < text.size()) {
        if (text[position] == ' ') {
            ++position;
            continue;
        }
        size_t end = std::min(text.find(' ', position), text.size());
        std::string_view word = text.substr(position, end - position);
        position = end;
        if (std::optional<Keystroke> key = keystrokeNamed(word)) {
            list.keystrokes.push_back(*key);
            continue;
        }
        for (char character : word) {
            if (!std::isprint(static_cast<unsigned char>(character))) {
                list.badWord = std::string(word);
                return list;
            }
            list.keystrokes.push_back(typedKeystroke(character));
        }
    }
    return list;
}

std::vector<std::string> keyNames() {
    std::vector<std::string> names;
    for (const NamedKeystroke& key : namedKeystrokes)
        names.emplace_back(key.name);
    return names;
}

}  // namespace lectern::pc
