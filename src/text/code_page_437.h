#pragma once
// Code page 437, the PC's character set, and Unicode. iconv converts the letters, box drawing,
// blocks and signs of 80h to FFh. The symbols that the PC shows for the control bytes 01h to 1Fh and
// for 7Fh come from a table of our own: iconv's code page 437 takes those bytes for the control
// characters of ASCII.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace lectern {

struct ControlSymbol {
    uint8_t byte = 0;
    char32_t codePoint = 0;
};

// The symbols of 01h to 1Fh in byte order, then that of 7Fh.
extern const std::array<ControlSymbol, 32> controlSymbols;

enum class CharacterFault : uint8_t {
    noPlace,  // code page 437 has no such character
    lineEnd,  // the character is the PC's symbol for CR or LF, which a document holds only as a line end
};

// One conversion session: the iconv descriptors for both directions, opened once.
class CodePage437 {
public:
    // Fails when this system's iconv does not know code page 437.
    static Result<CodePage437> open();

    // The byte that shows the character on a PC. ASCII is itself.
    Result<uint8_t, CharacterFault> byteOf(char32_t codePoint) const;

    // The character that a PC shows for the byte. NUL, CR and LF stay themselves: a NUL is no
    // symbol, and CR and LF are the line ends.
    char32_t codePointOf(uint8_t byte) const { return glyphs[byte]; }

    // A whole text, byte by byte.
    std::string utf8Of(const std::vector<uint8_t>& text) const;

private:
    std::shared_ptr<void> toCodePage;  // the iconv descriptor from UTF-8 to code page 437
    std::array<char32_t, 256> glyphs{};
};

}  // namespace lectern
