// Reading the command tail that DOS leaves in the program segment prefix.

#include "command_line.h"

#include <stdint.h>

namespace lectern::helper {
namespace {

constexpr uint16_t commandTailLengthOffset = 0x80;
constexpr uint16_t commandTailTextOffset = 0x81;
// The text starts at 81h, so 127 bytes reach exactly to FFh, the last byte of the 256-byte PSP.
constexpr uint8_t commandTailCapacity = 127;

bool isSeparator(char character) { return character == ' ' || character == '\t'; }

char upperCase(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

// Leaves value untouched when the character is not a hex digit.
bool hexDigit(char character, uint8_t& value) {
    character = upperCase(character);
    if (character >= '0' && character <= '9') {
        value = static_cast<uint8_t>(character - '0');
        return true;
    }
    if (character >= 'A' && character <= 'F') {
        value = static_cast<uint8_t>(character - 'A' + 10);
        return true;
    }
    return false;
}

}  // namespace

CommandLine readCommandLine() {
    CommandLine line{};
    // A plain near pointer reaches the tail because DS holds the PSP's segment in a .COM program.
    const auto* tail = reinterpret_cast<const char*>(static_cast<uintptr_t>(commandTailTextOffset));
    uint8_t length = *reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(commandTailLengthOffset));
    if (length > commandTailCapacity)
        length = commandTailCapacity;
    // The tail normally ends in CR within its length; stop there too in case a DOS counts it.
    uint8_t end = 0;
    while (end < length && tail[end] != '\r')
        ++end;

    uint8_t position = 0;
    while (position < end) {
        if (isSeparator(tail[position])) {
            ++position;
            continue;
        }
        uint8_t start = position;
        while (position < end && !isSeparator(tail[position]))
            ++position;
        // Checked only once another word has been found, so 20 words followed by spaces still pass
        // and a 21st sets the flag.
        if (line.wordCount == maximumWordCount) {
            line.tooManyWords = true;
            break;
        }
        // The word points into the PSP itself and has no NUL after it, so readers must go by its
        // length.
        line.words[line.wordCount++] = Word{tail + start, static_cast<uint8_t>(position - start)};
    }
    return line;
}

bool isKeyword(const Word& word, const char* keyword) {
    uint8_t index = 0;
    for (; index < word.length; ++index) {
        // The NUL test keeps a word longer than the keyword from reading past the keyword's end.
        if (keyword[index] == '\0' || upperCase(word.text[index]) != keyword[index])
            return false;
    }
    // Rejects a mere prefix: for MOD against MODE, keyword[3] is still E.
    return keyword[index] == '\0';
}

// Writes value only on success. A maximumDigits above 4 would let high digits be shifted out of
// the 16-bit result.
bool parseHex(const Word& word, uint8_t minimumDigits, uint8_t maximumDigits, uint16_t& value) {
    if (word.length < minimumDigits || word.length > maximumDigits)
        return false;
    uint16_t result = 0;
    for (uint8_t index = 0; index < word.length; ++index) {
        uint8_t digit = 0;
        if (!hexDigit(word.text[index], digit))
            return false;
        // For 1F, result goes from 0 to 1, then to 1 * 16 + 15 = 31.
        result = static_cast<uint16_t>(result << 4 | digit);
    }
    value = result;
    return true;
}

}  // namespace lectern::helper
