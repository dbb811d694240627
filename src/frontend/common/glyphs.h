#pragma once
// The characters of code page 437, the PC's character set, as Unicode: what each byte of video
// memory looks like on a terminal, and back again for keys typed as Unicode characters.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace lectern::common {

// Every byte 00h to FFh as the Unicode character of its glyph. 00h (which the PC shows as an empty
// cell) is a blank; the control range is the PC's symbols, the arrows 18h to 1Bh among them.
char32_t glyphOf(uint8_t character);

// The code page 437 byte whose glyph a typed Unicode character is, if any. Only the printable range
// 20h to FEh is searched, so a typed character never becomes a control code.
std::optional<uint8_t> characterOf(char32_t codePoint);

// A code point in UTF-8.
std::string utf8Of(char32_t codePoint);

// A row of video memory characters as UTF-8 text, for plain output and for tests.
std::string utf8Text(const uint8_t* characters, size_t count, size_t stride = 1);

}  // namespace lectern::common
