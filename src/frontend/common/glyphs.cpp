// The glyphs of code page 437 (text/code_page_437_glyphs.h) in the forms the faces use.

#include "frontend/common/glyphs.h"

#include "text/code_page_437_glyphs.h"
#include "text/utf8_text.h"

namespace lectern::common {

char32_t glyphOf(uint8_t character) { return codePage437Glyphs[character]; }

std::optional<uint8_t> characterOf(char32_t codePoint) {
    // Scans upward and returns the first match, so a blank gives 20h although 00h shows as a blank
    // too; a character with no match gives nothing.
    for (unsigned character = 0x20; character <= 0xFE; ++character)
        if (codePage437Glyphs[character] == codePoint)
            return static_cast<uint8_t>(character);
    return std::nullopt;
}

std::string utf8Of(char32_t codePoint) {
    std::string text;
    appendUtf8(text, codePoint);
    return text;
}

// The stride steps over attribute bytes: 80 characters at stride 2 are read from offsets 0, 2 and
// so on to 158.
std::string utf8Text(const uint8_t* characters, size_t count, size_t stride) {
    std::string text;
    for (size_t index = 0; index < count; ++index)
        text += utf8Of(glyphOf(characters[index * stride]));
    return text;
}

}  // namespace lectern::common
