#pragma once
// A DOS code page as the VGA draws it in text mode: 256 glyphs 8 pixels wide and 16 high, composed
// from Debian's console fonts (the console-setup-linux package, /usr/share/consolefonts). No one of
// those files holds every glyph of code page 437, or of the others, so each glyph is looked up by its
// Unicode character in a list of files, the first that has it giving it.

#include <array>
#include <cstdint>
#include <filesystem>

#include "base/result.h"
#include "image/dos_code_page.h"

namespace lectern::font {

class PcFont {
public:
    static constexpr unsigned glyphWidth = 8;
    static constexpr unsigned glyphHeight = 16;
    using Glyph = std::array<uint8_t, glyphHeight>;  // one byte a row, leftmost pixel in the top bit

    // Where Debian installs the console fonts.
    static constexpr const char* defaultDirectory = "/usr/share/consolefonts";

    // Fails, naming the character, when no file in the directory has some glyph; a file that is
    // missing or unreadable is passed over, since the others may hold all it would have given.
    static Result<PcFont> load(const std::filesystem::path& directory = defaultDirectory,
                               DosCodePage page = DosCodePage::cp437);

    const Glyph& glyph(uint8_t character) const { return glyphs[character]; }
    bool isLit(uint8_t character, unsigned x, unsigned y) const { return glyphs[character][y] & (0x80 >> x); }

private:
    std::array<Glyph, 256> glyphs{};
};

}  // namespace lectern::font
