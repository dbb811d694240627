// The key decoder. Sequences start with ESC and then "[" (CSI: parameters, then a final byte) or
// "O" (SS3: an optional modifier digit, then one letter); the final byte and the first parameter
// name the key and a second parameter m carries the modifiers as m - 1 = shift | alt << 1 |
// control << 2 (meta counts as alt).

#include "frontend/terminal/key_decoder.h"

#include <array>

#include "base/table_of.h"

namespace lectern::terminal {
namespace {

constexpr uint8_t escape = 0x1B;
// A CSI sequence longer than this is not a key; its ESC is taken as Esc and the rest as typed.
constexpr size_t longestSequence = 32;

struct LetterKey {
    char letter;
    NamedKey key;
};

// Final letters of CSI and SS3 sequences alike.
constexpr auto letterKeys = tableOf<LetterKey>({
    // clang-format off
    {'A', NamedKey::up},   {'B', NamedKey::down}, {'C', NamedKey::right}, {'D', NamedKey::left},
    {'H', NamedKey::home}, {'F', NamedKey::end},  {'E', NamedKey::keypadBegin},
    {'P', NamedKey::f1},   {'Q', NamedKey::f2},   {'R', NamedKey::f3},    {'S', NamedKey::f4},
});

// SS3 letters of the keypad in application mode.
constexpr auto keypadLetters = tableOf<LetterKey>({
    {'p', NamedKey::keypad0}, {'q', NamedKey::keypad1}, {'r', NamedKey::keypad2}, {'s', NamedKey::keypad3},
    {'t', NamedKey::keypad4}, {'u', NamedKey::keypad5}, {'v', NamedKey::keypad6}, {'w', NamedKey::keypad7},
    {'x', NamedKey::keypad8}, {'y', NamedKey::keypad9}, {'n', NamedKey::keypadPoint},
    {'M', NamedKey::keypadEnter}, {'k', NamedKey::keypadPlus}, {'m', NamedKey::keypadMinus},
    {'j', NamedKey::keypadTimes}, {'o', NamedKey::keypadDivide}, {'l', NamedKey::keypadPlus},
});

// rxvt's arrows: "ESC [ a" to "ESC [ d" with Shift, "ESC O a" to "ESC O d" with Ctrl.
constexpr auto rxvtArrows = tableOf<LetterKey>({
    {'a', NamedKey::up}, {'b', NamedKey::down}, {'c', NamedKey::right}, {'d', NamedKey::left},
});

struct NumberKey {
    int number;
    NamedKey key;
};

// "ESC [ n ~": VT220 editing keys (and rxvt's 7 and 8 for Home and End) and function keys.
constexpr auto numberKeys = tableOf<NumberKey>({
    {1, NamedKey::home},    {2, NamedKey::insert},  {3, NamedKey::deleteKey}, {4, NamedKey::end},
    {5, NamedKey::pageUp},  {6, NamedKey::pageDown}, {7, NamedKey::home},     {8, NamedKey::end},
    {11, NamedKey::f1},     {12, NamedKey::f2},     {13, NamedKey::f3},       {14, NamedKey::f4},
    {15, NamedKey::f5},     {17, NamedKey::f6},     {18, NamedKey::f7},       {19, NamedKey::f8},
    {20, NamedKey::f9},     {21, NamedKey::f10},    {23, NamedKey::f11},      {24, NamedKey::f12},
    // clang-format on
});

// The Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
constexpr auto consoleFunctionKeys =
    tableOf<NamedKey>({NamedKey::f1, NamedKey::f2, NamedKey::f3, NamedKey::f4, NamedKey::f5});

template <typename Table>
const LetterKey* findLetter(const Table& table, char letter) {
    for (const LetterKey& entry : table)
        if (entry.letter == letter)
            return &entry;
    return nullptr;
}

Modifiers modifiersOf(int parameter) {
    Modifiers modifiers;
    if (parameter < 2)
        return modifiers;
    int bits = parameter - 1;
    modifiers.shift = bits & 1;
    modifiers.alt = (bits & 2) || (bits & 8);
    modifiers.control = bits & 4;
    return modifiers;
}

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

constexpr Modifiers shiftOnly{true, false, false};
constexpr Modifiers altOnly{false, true, false};
constexpr Modifiers controlOnly{false, false, true};

// The numbers of a CSI parameter string such as "1;5"; empty parameters count 0.
std::vector<int> parametersOf(const std::string& text) {
    std::vector<int> numbers{0};
    for (char byte : text) {
        if (isDigit(byte))
            numbers.back() = numbers.back() * 10 + (byte - '0');
        else if (byte == ';')
            numbers.push_back(0);
        if (numbers.back() > 9999)
            numbers.back() = 9999;
    }
    return numbers;
}

// The length of a UTF-8 sequence from its first byte; 0 for a byte that cannot start one.
size_t utf8Length(uint8_t first) {
    if (first < 0x80)
        return 1;
    if (first >= 0xC2 && first <= 0xDF)
        return 2;
    if (first >= 0xE0 && first <= 0xEF)
        return 3;
    if (first >= 0xF0 && first <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

void KeyDecoder::addSequence(const std::string& bytes, TerminalKey key) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == escape)
        sequences_.push_back(Sequence{bytes, key});
}

std::vector<TerminalKey> KeyDecoder::decode(const uint8_t* bytes, size_t count) {
    pending_.append(reinterpret_cast<const char*>(bytes), count);
    return run(false);
}

std::vector<TerminalKey> KeyDecoder::finish() { return run(true); }

std::vector<TerminalKey> KeyDecoder::run(bool atEnd) {
    std::vector<TerminalKey> keys;
    size_t position = 0;
    while (position < pending_.size()) {
        Step step = decodeAt(position, atEnd);
        if (step.kind == Step::Kind::needMore)
            break;
        if (step.kind == Step::Kind::key)
            keys.push_back(step.key);
        position += step.length;
    }
    pending_.erase(0, position);
    return keys;
}

KeyDecoder::Step KeyDecoder::decodeAt(size_t start, bool atEnd) const {
    if (static_cast<uint8_t>(pending_[start]) == escape)
        return decodeEscape(start, atEnd);
    return decodeCharacter(start, atEnd);
}

KeyDecoder::Step KeyDecoder::decodeCharacter(size_t start, bool atEnd) const {
    auto first = static_cast<uint8_t>(pending_[start]);
    size_t length = utf8Length(first);
    if (length == 0)
        return Step{Step::Kind::skip, 1, {}};
    if (start + length > pending_.size())
        return atEnd ? Step{Step::Kind::skip, pending_.size() - start, {}} : Step{Step::Kind::needMore, 0, {}};
    char32_t character = length == 1 ? first : first & (0x7F >> length);
    for (size_t index = 1; index < length; ++index) {
        auto next = static_cast<uint8_t>(pending_[start + index]);
        if ((next & 0xC0) != 0x80)
            return Step{Step::Kind::skip, index, {}};
        character = character << 6 | (next & 0x3F);
    }
    // Overlong forms and surrogates spell no character: taken, they would give a key other bytes give.
    constexpr char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < smallestOfLength[length] || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        return Step{Step::Kind::skip, length, {}};
    return Step{Step::Kind::key, length, TerminalKey::ofCharacter(character)};
}

KeyDecoder::Step KeyDecoder::decodeKnownSequence(size_t start, bool atEnd) const {
    size_t available = pending_.size() - start;
    const Sequence* longest = nullptr;
    bool couldGrow = false;
    for (const Sequence& sequence : sequences_) {
        if (sequence.bytes.size() <= available) {
            if (pending_.compare(start, sequence.bytes.size(), sequence.bytes) == 0 &&
                (!longest || sequence.bytes.size() > longest->bytes.size()))
                longest = &sequence;
        } else if (sequence.bytes.compare(0, available, pending_, start, available) == 0) {
            couldGrow = true;
        }
    }
    if (couldGrow && !atEnd)
        return Step{Step::Kind::needMore, 0, {}};
    if (longest)
        return Step{Step::Kind::key, longest->bytes.size(), longest->key};
    return Step{Step::Kind::skip, 0, {}};
}

KeyDecoder::Step KeyDecoder::decodeEscape(size_t start, bool atEnd) const {
    size_t available = pending_.size() - start;
    if (available == 1)
        return atEnd ? loneEscape() : needMore();
    Step known = decodeKnownSequence(start, atEnd);
    if (known.kind == Step::Kind::needMore || known.length > 0)
        return known;
    char introducer = pending_[start + 1];
    if (introducer == '[' || introducer == 'O') {
        Step sequence = available == 2 ? needMore() : introducer == '[' ? decodeCsi(start) : decodeSs3(start);
        // A sequence cut short by the end of the input was Alt with "[" or "O".
        if (sequence.kind == Step::Kind::needMore && atEnd)
            return Step{Step::Kind::key, 2, TerminalKey::ofCharacter(static_cast<uint8_t>(introducer), altOnly)};
        return sequence;
    }
    if (static_cast<uint8_t>(introducer) == escape)
        return decodeEscapeEscape(start, atEnd);
    // Esc and a character: the character with Alt.
    Step character = decodeCharacter(start + 1, atEnd);
    if (character.kind != Step::Kind::key)
        return character.kind == Step::Kind::needMore ? character : loneEscape();
    character.key.modifiers.alt = true;
    character.length += 1;
    return character;
}

// ESC O, an optional modifier digit, a letter.
KeyDecoder::Step KeyDecoder::decodeSs3(size_t start) const {
    size_t position = start + 2;
    int modifier = 0;
    while (position < pending_.size() && isDigit(pending_[position]) && position < start + 4)
        modifier = modifier * 10 + (pending_[position++] - '0');
    if (position >= pending_.size())
        return needMore();
    char letter = pending_[position];
    size_t length = position + 1 - start;
    Modifiers modifiers = modifiersOf(modifier);
    if (const LetterKey* entry = findLetter(letterKeys, letter))
        return Step{Step::Kind::key, length, TerminalKey::ofNamed(entry->key, modifiers)};
    if (const LetterKey* entry = findLetter(keypadLetters, letter))
        return Step{Step::Kind::key, length, TerminalKey::ofNamed(entry->key, modifiers)};
    if (const LetterKey* entry = findLetter(rxvtArrows, letter))
        return Step{Step::Kind::key, length, TerminalKey::ofNamed(entry->key, controlOnly)};
    return Step{Step::Kind::skip, length, {}};
}

// ESC [, parameter bytes, a final byte; or the Linux console's ESC [ [ and a letter.
KeyDecoder::Step KeyDecoder::decodeCsi(size_t start) const {
    if (pending_[start + 2] == '[') {
        if (pending_.size() - start == 3)
            return needMore();
        char letter = pending_[start + 3];
        if (letter >= 'A' && letter <= 'E')
            return Step{Step::Kind::key, 4, TerminalKey::ofNamed(consoleFunctionKeys[letter - 'A'])};
        return Step{Step::Kind::skip, 4, {}};
    }
    size_t position = start + 2;
    std::string parameters;
    while (position < pending_.size()) {
        auto byte = static_cast<uint8_t>(pending_[position]);
        // rxvt ends some sequences with "$", which is an intermediate byte elsewhere.
        if ((byte >= 0x40 && byte <= 0x7E) || byte == '$')
            break;
        if (byte < 0x20 || byte > 0x3F || position - start >= longestSequence)
            return loneEscape();  // not a sequence: Esc, and the rest as typed
        if (byte >= 0x30)
            parameters += static_cast<char>(byte);
        ++position;
    }
    if (position >= pending_.size())
        return needMore();
    char final = pending_[position];
    size_t length = position + 1 - start;
    // A mouse report in SGR form, "ESC [ < button ; column ; row M" (m when a button is let go):
    // only the wheel, buttons 64 and 65 with any modifier bits (4, 8, 16), is a key.
    if (!parameters.empty() && parameters[0] == '<') {
        int button = parametersOf(parameters.substr(1))[0] & ~0x1C;
        if (final == 'M' && (button == 64 || button == 65))
            return Step{Step::Kind::key, length,
                        TerminalKey::ofNamed(button == 64 ? NamedKey::wheelUp : NamedKey::wheelDown)};
        return Step{Step::Kind::skip, length, {}};
    }
    // Parameters that start with "<", "=", ">" or "?" belong to the terminal's replies, not to keys.
    if (!parameters.empty() && parameters[0] >= '<')
        return Step{Step::Kind::skip, length, {}};
    std::vector<int> numbers = parametersOf(parameters);
    Modifiers modifiers = modifiersOf(numbers.size() > 1 ? numbers[1] : 0);
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        // rxvt says Shift with "$", Ctrl with "^" and both with "@".
        if (final != '~') {
            modifiers.shift = final != '^';
            modifiers.control = final != '$';
        }
        for (const NumberKey& entry : numberKeys)
            if (entry.number == numbers[0])
                return Step{Step::Kind::key, length, TerminalKey::ofNamed(entry.key, modifiers)};
        return Step{Step::Kind::skip, length, {}};
    }
    if (final == 'Z')
        return Step{Step::Kind::key, length, TerminalKey::ofNamed(NamedKey::backTab)};
    if (const LetterKey* entry = findLetter(letterKeys, final))
        return Step{Step::Kind::key, length, TerminalKey::ofNamed(entry->key, modifiers)};
    const LetterKey* shifted = parameters.empty() ? findLetter(rxvtArrows, final) : nullptr;
    if (shifted)
        return Step{Step::Kind::key, length, TerminalKey::ofNamed(shifted->key, shiftOnly)};
    return Step{Step::Kind::skip, length, {}};
}

// Esc Esc: Alt with a key that sends a sequence, or Esc twice.
KeyDecoder::Step KeyDecoder::decodeEscapeEscape(size_t start, bool atEnd) const {
    if (pending_.size() - start == 2)
        return atEnd ? loneEscape() : needMore();
    char third = pending_[start + 2];
    if (third != '[' && third != 'O')
        return loneEscape();
    Step inner = decodeEscape(start + 1, atEnd);
    if (inner.kind == Step::Kind::needMore)
        return inner;
    if (inner.kind != Step::Kind::key || inner.key.kind != TerminalKey::Kind::named)
        return loneEscape();
    inner.key.modifiers.alt = true;
    inner.length += 1;
    return inner;
}

}  // namespace lectern::terminal
