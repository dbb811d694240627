// Composing a code page's font from console fonts.

#include "frontend/font/pc_font.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/hex_text.h"
#include "frontend/common/code_page_glyphs.h"
#include "frontend/font/psf_font.h"

namespace lectern::font {
namespace {

// The VGA-styled fonts come first: FullGreek has the control range's symbols, the blocks and the
// Greek of E0h up; Uni2 adds the few Latin letters FullGreek leaves out.
// The Cyrillic and Central European fonts after them draw the letters of code pages 866 and 852;
// coming last, they give code page 437 nothing.
const char* const fontFileNames[] = {"FullGreek-VGA16.psf.gz", "Uni2-VGA16.psf.gz", "Lat15-VGA16.psf.gz",
                                     "CyrSlav-VGA16.psf.gz", "Lat2-VGA16.psf.gz"};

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

std::optional<PcFont::Glyph> findGlyph(const std::vector<PsfFont>& fonts, char32_t codePoint) {
    for (char32_t spelling : spellingsOf(codePoint))
        for (const PsfFont& font : fonts)
            if (const uint8_t* rows = font.rowsOf(spelling)) {
                PcFont::Glyph glyph{};
                std::copy(rows, rows + PcFont::glyphHeight, glyph.begin());
                return glyph;
            }
    return std::nullopt;
}

}  // namespace

Result<PcFont> PcFont::load(const std::filesystem::path& directory, DosCodePage page) {
    const common::GlyphTable& codePoints = common::glyphTableOf(page);
    std::vector<PsfFont> fonts;
    for (const char* name : fontFileNames) {
        Result<PsfFont> font = readPsfFont(directory / name);
        if (font && font.value().width == glyphWidth && font.value().height == glyphHeight)
            fonts.push_back(std::move(font.value()));
    }
    PcFont composed;
    for (unsigned character = 0; character < 256; ++character) {
        char32_t codePoint = codePoints[character];
        std::optional<Glyph> glyph = findGlyph(fonts, codePoint);
        if (!glyph)
            return Error{
                "has no console font with the glyph of " + hexByte(static_cast<uint8_t>(character)) +
                (page == DosCodePage::cp437 ? std::string() : " in code page " + std::to_string(factsOf(page).number)) +
                " (install the console-setup-linux package)"};
        composed.glyphs[character] = *glyph;
    }
    return composed;
}

}  // namespace lectern::font
