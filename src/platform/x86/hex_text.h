#pragma once
// Numbers in messages, written the way DOS programmers read them: "21h", "0Eh", "1000:0123".

#include <cstdint>
#include <string>

namespace lectern::x86 {

// digitCount hexadecimal digits, upper case, with a leading zero when the first digit is a letter.
inline std::string hexDigits(uint32_t value, int digitCount) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(digitCount), '0');
    for (int position = digitCount - 1; position >= 0; --position, value >>= 4)
        text[static_cast<size_t>(position)] = digits[value & 0xF];
    if (text[0] > '9')
        text.insert(text.begin(), '0');
    return text;
}

inline std::string hexByte(uint8_t value) { return hexDigits(value, 2) + "h"; }
inline std::string hexWord(uint16_t value) { return hexDigits(value, 4) + "h"; }
inline std::string hexLinear(uint32_t value) { return hexDigits(value, 5) + "h"; }

// segment:offset, four digits each and no suffix, as a debugger shows an address.
inline std::string farAddress(uint16_t segment, uint16_t offset) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "0000:0000";
    for (int position = 3; position >= 0; --position, segment = static_cast<uint16_t>(segment >> 4))
        text[static_cast<size_t>(position)] = digits[segment & 0xF];
    for (int position = 8; position >= 5; --position, offset = static_cast<uint16_t>(offset >> 4))
        text[static_cast<size_t>(position)] = digits[offset & 0xF];
    return text;
}

}  // namespace lectern::x86
