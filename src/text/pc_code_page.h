#pragma once
// A DOS code page and Unicode: code page 437, the PC's character set, or one of those DOS read other
// languages through. iconv converts the letters, box drawing, blocks and signs of 80h to FFh. The
// symbols that the PC shows for the control bytes 01h to 1Fh and for 7Fh, the same in every code
// page, come from a table of our own: iconv takes those bytes for the control characters of ASCII.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/dos_code_page.h"

namespace lectern {

struct ControlSymbol {
    uint8_t byte = 0;
    char32_t codePoint = 0;
};

// The symbols of 01h to 1Fh in byte order, then that of 7Fh.
extern const std::array<ControlSymbol, 32> controlSymbols;

// How messages name a code page: "code page 437, the PC's character set", "code page 866 (Cyrillic)".
std::string codePageTitle(DosCodePage page);

enum class CharacterFault : uint8_t {
    noPlace,  // the code page has no such character
    lineEnd,  // the character is the PC's symbol for CR or LF, which a document holds only as a line end
};

// One conversion session: the iconv descriptors for both directions, opened once.
class PcCodePage {
public:
    // Fails when this system's iconv does not know the code page.
    static Result<PcCodePage> open(DosCodePage page = DosCodePage::cp437);

    DosCodePage page() const { return codePage; }

    // The byte that shows the character on a PC. ASCII is itself.
    Result<uint8_t, CharacterFault> byteOf(char32_t codePoint) const;

    // The character that a PC shows for the byte. NUL, CR and LF stay themselves: a NUL is no
    // symbol, and CR and LF are the line ends.
    char32_t codePointOf(uint8_t byte) const { return glyphs[byte]; }

    // A whole text, byte by byte.
    std::string utf8Of(const std::vector<uint8_t>& text) const;

private:
    DosCodePage codePage = DosCodePage::cp437;
    std::shared_ptr<void> toCodePage;  // the iconv descriptor from UTF-8 to the code page
    std::array<char32_t, 256> glyphs{};
};

}  // namespace lectern
