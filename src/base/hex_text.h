#pragma once
// Numbers in hex, one formatter per form, each named for it:
//   hexDigits, bareHexByte/Word/Long   digits alone, for traces and dumps: "1F", "011B", "00000008"
//   hexText, hexByte, hexWord          digits and an "h", for offsets in messages and listings: "0293h"
//   assemblerHexByte/Word/Linear       as an assembler reads them, a letter first gets a leading
//                                      zero: "21h", "0Eh", "0FFFEh"
//   farAddress                         segment:offset as a debugger shows it: "1000:0123"
// All digits are upper case. hexDigitValue and hexPairValue are the one reader of hex digits, of
// either case.

#include <cstdint>
#include <optional>
#include <string>

namespace lectern {

inline std::string hexDigits(uint32_t value, int digitCount) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(digitCount), '0');
    for (int position = digitCount - 1; position >= 0; --position, value >>= 4)
        text[static_cast<size_t>(position)] = digits[value & 0xF];
    return text;
}

inline std::string bareHexByte(uint8_t value) { return hexDigits(value, 2); }
inline std::string bareHexWord(uint16_t value) { return hexDigits(value, 4); }
inline std::string bareHexLong(uint32_t value) { return hexDigits(value, 8); }

inline std::string hexText(uint32_t value, int digitCount) { return hexDigits(value, digitCount) + "h"; }
inline std::string hexByte(uint8_t value) { return hexText(value, 2); }
inline std::string hexWord(uint16_t value) { return hexText(value, 4); }

inline std::string assemblerHex(uint32_t value, int digitCount) {
    std::string text = hexDigits(value, digitCount);
    if (text[0] > '9')
        text.insert(text.begin(), '0');
    return text + "h";
}
inline std::string assemblerHexByte(uint8_t value) { return assemblerHex(value, 2); }
inline std::string assemblerHexWord(uint16_t value) { return assemblerHex(value, 4); }
inline std::string assemblerHexLinear(uint32_t value) { return assemblerHex(value, 5); }

// The value of one hex digit, 0-9, a-f or A-F; nothing for any other character.
inline std::optional<uint8_t> hexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return static_cast<uint8_t>(digit - '0');
    if (digit >= 'a' && digit <= 'f')
        return static_cast<uint8_t>(digit - 'a' + 10);
    if (digit >= 'A' && digit <= 'F')
        return static_cast<uint8_t>(digit - 'A' + 10);
    return std::nullopt;
}
inline bool isHexDigit(char digit) { return hexDigitValue(digit).has_value(); }

// The byte two hex digits make, the high one first: "1F" is 1Fh.
inline std::optional<uint8_t> hexPairValue(char high, char low) {
    std::optional<uint8_t> highValue = hexDigitValue(high);
    std::optional<uint8_t> lowValue = hexDigitValue(low);
    if (!highValue || !lowValue)
        return std::nullopt;
    return static_cast<uint8_t>(*highValue << 4 | *lowValue);
}

inline std::string farAddress(uint16_t segment, uint16_t offset) {
    return hexDigits(segment, 4) + ":" + hexDigits(offset, 4);
}

}  // namespace lectern
