// Composing the code page 437 font from console fonts.

#include "frontend/font/cp437_font.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "frontend/font/psf_font.h"
#include "frontend/common/glyphs.h"
#include "base/hex_text.h"

namespace lectern::font {
namespace {

// The VGA-styled fonts come first: FullGreek has the control range's symbols, the blocks and the
// Greek of E0h up; Uni2 adds the few Latin letters FullGreek leaves out.
const char* const fontFileNames[] = {"FullGreek-VGA16.psf.gz", "Uni2-VGA16.psf.gz", "Lat15-VGA16.psf.gz"};

// The console fonts draw the PC's pointers 10h and 11h under the other triangle characters.
struct LookAlike {
    char32_t codePoint;
    char32_t drawnAs;
};
constexpr LookAlike lookAlikes[] = {
    {U'►', U'▶'},
    {U'◄', U'◀'},
};

std::vector<char32_t> spellingsOf(char32_t codePoint) {
    std::vector<char32_t> spellings{codePoint};
    for (const LookAlike& lookAlike : lookAlikes)
        if (lookAlike.codePoint == codePoint)
            spellings.push_back(lookAlike.drawnAs);
    return spellings;
}

std::optional<Cp437Font::Glyph> findGlyph(const std::vector<PsfFont>& fonts, char32_t codePoint) {
    for (char32_t spelling : spellingsOf(codePoint))
        for (const PsfFont& font : fonts)
            if (const uint8_t* rows = font.rowsOf(spelling)) {
                Cp437Font::Glyph glyph{};
                std::copy(rows, rows + Cp437Font::glyphHeight, glyph.begin());
                return glyph;
            }
    return std::nullopt;
}

}  // namespace

Result<Cp437Font> Cp437Font::load(const std::filesystem::path& directory) {
    std::vector<PsfFont> fonts;
    for (const char* name : fontFileNames) {
        Result<PsfFont> font = readPsfFont(directory / name);
        if (font && font.value().width == glyphWidth && font.value().height == glyphHeight)
            fonts.push_back(std::move(font.value()));
    }
    Cp437Font composed;
    for (unsigned character = 0; character < 256; ++character) {
        char32_t codePoint = common::glyphOf(static_cast<uint8_t>(character));
        std::optional<Glyph> glyph = findGlyph(fonts, codePoint);
        if (!glyph)
            return Error{"has no console font with the glyph of " + hexByte(static_cast<uint8_t>(character)) +
                         " (install the console-setup-linux package)"};
        composed.glyphs[character] = *glyph;
    }
    return composed;
}

}  // namespace lectern::font
