#pragma once
// Offsets and values as messages and listings write them: upper-case hex digits and an "h".

#include <cstdint>
#include <string>

namespace lectern {

inline std::string hexText(uint32_t value, int digits) {
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(digits), '0');
    for (int position = digits - 1; position >= 0; --position, value >>= 4)
        text[static_cast<size_t>(position)] = hexDigits[value & 0xF];
    return text + "h";
}

inline std::string hexWord(uint16_t value) { return hexText(value, 4); }
inline std::string hexByte(uint8_t value) { return hexText(value, 2); }

}  // namespace lectern
