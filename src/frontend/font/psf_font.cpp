// Reading PSF console fonts. zlib's gz reader takes plain and gzip-compressed files alike.

#include "frontend/font/psf_font.h"

#include <zlib.h>

#include <memory>

#include "text/utf8_text.h"

namespace lectern::font {
namespace {

// Reads a whole font file into memory, tells the PSF version by its leading bytes and turns either
// layout into one PsfFont: the bitmaps end to end and a map from code point to glyph number. The
// Unicode table carries no glyph numbers; its entries stand in glyph order, so both readers walk
// it in step with a glyph counter. The first check that fails ends the reading with an error, and
// no partly filled font is returned.
constexpr size_t largestFontFile = 4 * 1024 * 1024;  // far more than any console font holds

// Version 1: a 4-byte header, 256 or 512 glyphs 8 pixels wide, a table of 16-bit code points.
constexpr uint8_t psf1Magic[] = {0x36, 0x04};
constexpr size_t psf1HeaderSize = 4;
constexpr uint8_t psf1Has512Glyphs = 0x01;
constexpr uint8_t psf1HasTable = 0x02;
constexpr uint8_t psf1HasSequences = 0x04;
constexpr uint16_t psf1SequenceStart = 0xFFFE;
constexpr uint16_t psf1GlyphEnd = 0xFFFF;

// Version 2: a header of 32-bit fields, any size of glyph, a table in UTF-8.
constexpr uint8_t psf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t psf2FixedHeaderSize = 32;
constexpr uint32_t psf2HasTable = 0x01;
constexpr uint8_t psf2SequenceStart = 0xFE;
constexpr uint8_t psf2GlyphEnd = 0xFF;

Result<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path) {
    std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
    if (!file)
        return Error{"cannot be opened"};
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    for (;;) {
        int count = gzread(file.get(), buffer, sizeof buffer);
        if (count < 0)
            return Error{"cannot be read as a font file"};
        if (count == 0)
            return bytes;
        bytes.insert(bytes.end(), buffer, buffer + count);
        // The limit counts unpacked bytes and is tested after each chunk, so a small compressed
        // file that unpacks to a huge one is given up at most 16 KiB past the limit.
        if (bytes.size() > largestFontFile)
            return Error{"is too large for a console font"};
    }
}

uint32_t littleEndian32(const uint8_t* bytes) {
    // The top byte is made unsigned before its shift, since a byte promotes to int and 80h or more
    // would reach the sign bit. The bytes 20 00 00 00 give 32.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool startsWith(const std::vector<uint8_t>& bytes, const uint8_t* magic, size_t length) {
    return bytes.size() >= length && std::equal(magic, magic + length, bytes.begin());
}

// emplace leaves an existing entry alone, so when two glyphs list the same character the
// lower-numbered one keeps it.
void addCodePoint(PsfFont& font, char32_t codePoint, size_t glyph) { font.glyphs.emplace(codePoint, glyph); }

// Both versions: the bitmaps, then from tableOffset the table, of which the reader takes each
// glyph's single code points and skips the sequences (a character followed by combining marks).
Result<PsfFont> readPsf1(const std::vector<uint8_t>& bytes) {
    PsfFont font;
    // Bytes 2 and 3 are read without a size check here; readPsfFont calls this only when the
    // 4-byte header is there.
    uint8_t mode = bytes[2];
    size_t glyphCount = (mode & psf1Has512Glyphs) ? 512 : 256;
    font.width = 8;
    font.height = bytes[3];
    font.bytesPerRow = 1;
    size_t bitmapBytes = glyphCount * font.height;
    if ((mode & (psf1HasTable | psf1HasSequences)) == 0)
        return Error{"has no Unicode table"};
    if (bytes.size() < psf1HeaderSize + bitmapBytes)
        return Error{"ends inside its glyphs"};
    font.bitmaps.assign(bytes.begin() + psf1HeaderSize, bytes.begin() + psf1HeaderSize + bitmapBytes);
    // The table follows the last glyph directly: 256 glyphs of 16 rows take 4096 bytes, so it
    // starts at 4100.
    size_t position = psf1HeaderSize + bitmapBytes;
    for (size_t glyph = 0; glyph < glyphCount; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (position + 2 > bytes.size())
                return Error{"ends inside its Unicode table"};
            uint16_t value = static_cast<uint16_t>(bytes[position] | bytes[position + 1] << 8);
            position += 2;
            if (value == psf1GlyphEnd)
                break;
            // Once set, the flag holds until the glyph's end mark, so later sequences are skipped
            // too. The entry 0041 FFFE 0041 0301 FFFF adds only U+0041.
            if (value == psf1SequenceStart)
                inSequence = true;
            else if (!inSequence)
                addCodePoint(font, value, glyph);
        }
    }
    return font;
}

Result<PsfFont> readPsf2(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < psf2FixedHeaderSize)
        return Error{"ends inside its header"};
    uint32_t headerSize = littleEndian32(&bytes[8]);
    uint32_t flags = littleEndian32(&bytes[12]);
    uint32_t glyphCount = littleEndian32(&bytes[16]);
    uint32_t glyphSize = littleEndian32(&bytes[20]);
    PsfFont font;
    font.height = littleEndian32(&bytes[24]);
    font.width = littleEndian32(&bytes[28]);
    font.bytesPerRow = (font.width + 7) / 8;
    if ((flags & psf2HasTable) == 0)
        return Error{"has no Unicode table"};
    // The product is taken in 64 bits so that it cannot wrap round to a matching glyphSize; an 8
    // by 16 glyph must say 1 * 16 = 16. The last two bounds keep the bitmaps' size at 256 MiB or
    // less.
    if (font.width == 0 || font.height == 0 || glyphSize != static_cast<uint64_t>(font.bytesPerRow) * font.height ||
        headerSize < psf2FixedHeaderSize || glyphCount > 65536 || glyphSize > 4096)
        return Error{"has a header that describes no font"};
    size_t bitmapBytes = static_cast<size_t>(glyphCount) * glyphSize;
    if (bytes.size() < headerSize + bitmapBytes)
        return Error{"ends inside its glyphs"};
    font.bitmaps.assign(bytes.begin() + headerSize, bytes.begin() + headerSize + bitmapBytes);
    size_t position = headerSize + bitmapBytes;
    for (size_t glyph = 0; glyph < glyphCount; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (position >= bytes.size())
                return Error{"ends inside its Unicode table"};
            uint8_t lead = bytes[position];
            // The bytes FEh and FFh never occur in UTF-8, so both marks can be told from a
            // character before anything is decoded.
            if (lead == psf2GlyphEnd) {
                ++position;
                break;
            }
            if (lead == psf2SequenceStart) {
                inSequence = true;
                ++position;
                continue;
            }
            DecodedCharacter character = decodeUtf8(&bytes[position], bytes.size() - position);
            if (!character.valid)
                return Error{"has a Unicode table that is not UTF-8"};
            if (!inSequence)
                addCodePoint(font, character.codePoint, glyph);
            // Characters inside a sequence are decoded as well, though not kept, because only
            // their length tells where the next one starts.
            position += character.length;
        }
    }
    return font;
}

}  // namespace

const uint8_t* PsfFont::rowsOf(char32_t codePoint) const {
    auto found = glyphs.find(codePoint);
    if (found == glyphs.end())
        return nullptr;
    // Glyph 65 of an 8 by 16 font starts at 65 * 1 * 16 = 1040. The pointer leads into this font's
    // own bitmaps, so it is good only while the font lives and they are unchanged.
    return &bitmaps[found->second * bytesPerRow * height];
}

Result<PsfFont> readPsfFont(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes = TRY(readWholeFile(path));
    if (startsWith(bytes, psf1Magic, sizeof psf1Magic) && bytes.size() >= psf1HeaderSize)
        return readPsf1(bytes);
    if (startsWith(bytes, psf2Magic, sizeof psf2Magic))
        return readPsf2(bytes);
    return Error{"is not a PSF console font"};
}

}  // namespace lectern::font
