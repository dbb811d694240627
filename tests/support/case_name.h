#pragma once
// Names for the cases of parameterised suites, so that ctest -R and a failure report name the case
// instead of printing its bytes. GoogleTest takes letters, digits and underscores only.

#include <cstdint>
#include <string>
#include <string_view>

namespace lectern::testing {

// A text as a case name: letters and digits stay, a blank or "+" becomes "_", the punctuation that
// file names, key names and markup use becomes its name ("~" Tilde, "\" Backslash), any other byte
// "x" and its hex digits; an empty text is "Empty".
inline std::string caseName(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string name;
    for (char character : text) {
        unsigned char byte = static_cast<unsigned char>(character);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
            name += character;
            continue;
        }
        switch (byte) {
        case ' ':
        case '+':
            name += '_';
            break;
        case '~': name += "Tilde"; break;
        case '#': name += "Hash"; break;
        case '{': name += "Brace"; break;
        case '}': name += "EndBrace"; break;
        case '/': name += "Slash"; break;
        case '\\': name += "Backslash"; break;
        case ':': name += "Colon"; break;
        case '.': name += "Dot"; break;
        case '*': name += "Star"; break;
        case '?': name += "Query"; break;
        default:
            name += 'x';
            name += hexDigits[byte >> 4];
            name += hexDigits[byte & 0x0F];
        }
    }
    return name.empty() ? "Empty" : name;
}

// A number as part of a case name, in `digits` hex digits.
inline std::string hexName(uint32_t value, int digits) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string name(static_cast<size_t>(digits), '0');
    for (int position = digits - 1; position >= 0; --position, value >>= 4)
        name[static_cast<size_t>(position)] = hexDigits[value & 0x0F];
    return name;
}

}  // namespace lectern::testing
