#pragma once
// UTF-8 as documents and command lines bring it: decoding one character at a time, telling UTF-8
// text from code page 437 text, and encoding characters back.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lectern {

struct DecodedCharacter {
    char32_t codePoint = 0;
    uint8_t length = 1;  // bytes taken; 1 for a byte that starts no valid sequence
    bool valid = false;
};

// The character that starts at bytes[0]. Overlong forms, surrogates and values past U+10FFFF are
// not valid, so no text has two UTF-8 spellings.
DecodedCharacter decodeUtf8(const uint8_t* bytes, size_t available);

// Valid UTF-8 that holds at least one byte from 80h up. Plain ASCII is not: it reads the same in
// code page 437, and any byte from 80h up that is not part of UTF-8 belongs to code page 437 text.
bool isUtf8BeyondAscii(const uint8_t* bytes, size_t length);

void appendUtf8(std::string& text, char32_t codePoint);

constexpr char32_t byteOrderMark = 0xFEFF;

}  // namespace lectern
