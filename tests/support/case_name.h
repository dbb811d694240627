#pragma once
// Names for the cases of parameterised suites, so that ctest -R and a failure report name the case
// instead of printing its bytes. GoogleTest takes letters, digits and underscores only.

#include <string>
#include <string_view>

#include "base/hex_text.h"

namespace lectern::testing {

// A text as a case name: letters and digits stay, a blank or "+" becomes "_", the punctuation that
// file names, key names and markup use becomes its name ("~" Tilde, "\" Backslash), any other byte
// "x" and its hex digits; an empty text is "Empty". Numbers go in through hexDigits.
inline std::string caseName(std::string_view text) {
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
        case '~':
            name += "Tilde";
            break;
        case '#':
            name += "Hash";
            break;
        case '{':
            name += "Brace";
            break;
        case '}':
            name += "EndBrace";
            break;
        case '/':
            name += "Slash";
            break;
        case '\\':
            name += "Backslash";
            break;
        case ':':
            name += "Colon";
            break;
        case '.':
            name += "Dot";
            break;
        case '*':
            name += "Star";
            break;
        case '?':
            name += "Query";
            break;
        default:
            name += "x" + hexDigits(byte, 2);
        }
    }
    return name.empty() ? "Empty" : name;
}

}  // namespace lectern::testing
