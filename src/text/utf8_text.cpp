// UTF-8 decoding by the rules of RFC 3629.

#include "text/utf8_text.h"

namespace lectern {
namespace {

// Decodes, checks and encodes UTF-8 one character at a time. The first byte gives the length, the
// payload bits and the smallest value allowed; the continuation bytes then add six bits each, and
// the finished value is checked. Text is recognised by running the decoder from its first byte to
// its last.
bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// A sequence's length from its first byte, with the smallest value it may spell; 0 for a byte that
// cannot start one.
struct SequenceShape {
    uint8_t length = 0;
    char32_t smallest = 0;
    uint8_t valueBits = 0;  // of the first byte
};

SequenceShape shapeOf(uint8_t first) {
    if (first < 0x80)
        return {1, 0, 7};
    if ((first & 0xE0) == 0xC0)
        return {2, 0x80, 5};
    if ((first & 0xF0) == 0xE0)
        return {3, 0x800, 4};
    if ((first & 0xF8) == 0xF0)
        return {4, 0x10000, 3};
    return {0, 0, 0};
}

}  // namespace

DecodedCharacter decodeUtf8(const uint8_t* bytes, size_t available) {
    DecodedCharacter invalid;
    if (available == 0)
        return invalid;
    SequenceShape shape = shapeOf(bytes[0]);
    if (shape.length == 0 || shape.length > available)
        return invalid;
    // The mask drops the length marker. E2 86 91 starts as 2, becomes 86h with the second byte and
    // 2191h with the third.
    char32_t value = bytes[0] & ((1u << shape.valueBits) - 1);
    for (uint8_t index = 1; index < shape.length; ++index) {
        if (!isContinuation(bytes[index]))
            return invalid;
        value = value << 6 | (bytes[index] & 0x3F);
    }
    bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // An overlong form fails the first test: C0 80 spells 0, below the 80h that two bytes must
    // reach.
    if (value < shape.smallest || surrogate || value > 0x10FFFF)
        return invalid;
    return DecodedCharacter{value, shape.length, true};
}

bool isUtf8BeyondAscii(const uint8_t* bytes, size_t length) {
    bool beyondAscii = false;
    for (size_t position = 0; position < length;) {
        DecodedCharacter character = decodeUtf8(bytes + position, length - position);
        if (!character.valid)
            return false;
        // The scan goes on after a hit, because one bad byte later still makes the answer false.
        // Empty text gives false too.
        beyondAscii = beyondAscii || character.codePoint >= 0x80;
        position += character.length;
    }
    return beyondAscii;
}

// Writes the shortest form and checks nothing: the caller must pass no surrogate and nothing past
// 0x10FFFF.
void appendUtf8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | codePoint >> 6);
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | codePoint >> 12);
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | codePoint >> 18);
        text += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace lectern
