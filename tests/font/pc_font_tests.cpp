// The fonts of the DOS code pages as composed from the console fonts of the console-setup-linux
// package.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "frontend/font/pc_font.h"
#include "frontend/font/psf_font.h"

namespace lectern::font {
namespace {

namespace fs = std::filesystem;

TEST(PcFont, finds_every_glyph_and_draws_known_ones_as_the_vga_does) {
    Result<PcFont> font = PcFont::load();
    ASSERT_FALSE(font.isError()) << font.error().fault;
    struct Case {
        uint8_t character;
        PcFont::Glyph rows;
    };
    const Case cases[] = {
        {'A', {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
        // The pointer of 10h, which the console fonts hold under another triangle's code point.
        {0x10, {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x00, {}},
        {' ', {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(font.value().glyph(test.character), test.rows) << "character " << int(test.character);
    EXPECT_TRUE(font.value().isLit('A', 3, 2));
    EXPECT_FALSE(font.value().isLit('A', 0, 2));
}

TEST(PcFont, takes_the_letters_the_first_font_lacks_from_the_next) {
    Result<PcFont> font = PcFont::load();
    ASSERT_FALSE(font.isError()) << font.error().fault;
    // å (86h) is not in the first file; it must differ from a and from a blank.
    EXPECT_NE(font.value().glyph(0x86), font.value().glyph('a'));
    EXPECT_NE(font.value().glyph(0x86), PcFont::Glyph{});
}

// Each code page's font draws its bytes as that page's letters, where code page 437 has others; and
// code page 437's own font is the one it always was (the fonts added for the others come after).
TEST(PcFont, draws_each_code_page_with_its_own_letters) {
    Result<PcFont> pc = PcFont::load();
    ASSERT_FALSE(pc.isError()) << pc.error().fault;
    struct Case {
        DosCodePage page;
        uint8_t character;
        char32_t letter;
        const char* fontFile;  // a console font that has the letter
    };
    const Case cases[] = {
        {DosCodePage::cp866, 0x8F, U'П', "CyrSlav-VGA16.psf.gz"},
        {DosCodePage::cp866, 0xEF, U'я', "CyrSlav-VGA16.psf.gz"},
        {DosCodePage::cp737, 0x80, U'Α', "FullGreek-VGA16.psf.gz"},
        {DosCodePage::cp737, 0xE0, U'ω', "FullGreek-VGA16.psf.gz"},
        {DosCodePage::cp852, 0xA5, U'ą', "Lat2-VGA16.psf.gz"},
        {DosCodePage::cp852, 0x9D, U'Ł', "Lat2-VGA16.psf.gz"},
        {DosCodePage::cp850, 0xD5, U'ı', "Uni2-VGA16.psf.gz"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(factsOf(test.page).number) + " byte " + std::to_string(test.character));
        Result<PcFont> font = PcFont::load(PcFont::defaultDirectory, test.page);
        ASSERT_FALSE(font.isError()) << font.error().fault;
        Result<PsfFont> console = readPsfFont(fs::path(PcFont::defaultDirectory) / test.fontFile);
        ASSERT_FALSE(console.isError());
        const uint8_t* rows = console.value().rowsOf(test.letter);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(font.value().glyph(test.character),
                  (PcFont::Glyph{rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8],
                                 rows[9], rows[10], rows[11], rows[12], rows[13], rows[14], rows[15]}));
        EXPECT_NE(font.value().glyph(test.character), pc.value().glyph(test.character)) << "code page 437 has another";
        EXPECT_EQ(font.value().glyph('A'), pc.value().glyph('A'));
        EXPECT_EQ(font.value().glyph(0x18), pc.value().glyph(0x18)) << "the control range's symbols are every page's";
    }
}

class FontDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("lectern-font-" + std::to_string(::getpid()));
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    void copyFont(const char* name) { fs::copy_file(fs::path(PcFont::defaultDirectory) / name, directory / name); }
    void writeGzip(const char* name, const std::string& bytes) {
        gzFile file = gzopen((directory / name).c_str(), "wb");
        gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(file);
    }

    fs::path directory;
};

TEST_F(FontDirectory, names_the_first_glyph_that_no_font_holds) {
    copyFont("FullGreek-VGA16.psf.gz");
    Result<PcFont> font = PcFont::load(directory);
    ASSERT_TRUE(font.isError());
    EXPECT_NE(font.error().fault.find("86h"), std::string::npos) << font.error().fault;
}

TEST_F(FontDirectory, passes_over_a_broken_file_and_reads_the_rest) {
    copyFont("FullGreek-VGA16.psf.gz");
    copyFont("Lat15-VGA16.psf.gz");
    writeGzip("Uni2-VGA16.psf.gz", std::string("\x36\x04\x03\x10", 4) + "cut short");
    Result<PcFont> font = PcFont::load(directory);
    EXPECT_FALSE(font.isError()) << font.error().fault;
}

TEST_F(FontDirectory, refuses_files_that_are_no_font_with_a_table) {
    struct Case {
        const char* bytes;
        size_t length;
        const char* fault;
    };
    const Case cases[] = {
        {"not a font", 10, "is not a PSF console font"},
        {"\x36\x04\x03\x10", 4, "ends inside its glyphs"},
        {"\x36\x04\x00\x01", 4, "has no Unicode table"},
        {"\x72\xB5\x4A\x86\0\0\0\0", 8, "ends inside its header"},
    };
    for (const Case& test : cases) {
        writeGzip("font.psf.gz", std::string(test.bytes, test.length));
        Result<PsfFont> font = readPsfFont(directory / "font.psf.gz");
        ASSERT_TRUE(font.isError()) << test.fault;
        EXPECT_EQ(font.error().fault, test.fault);
    }
    EXPECT_EQ(readPsfFont(directory / "missing.psf.gz").error().fault, "cannot be opened");
}

// Small fonts made here: a PSF2 header of 32-bit fields, then the glyphs, then for each glyph its
// code points in UTF-8, "FE" before a sequence and "FF" at the end.
std::string littleEndian32(uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

std::string psf2Header(uint32_t glyphCount, uint32_t glyphSize, uint32_t height, uint32_t width) {
    return std::string("\x72\xB5\x4A\x86", 4) + littleEndian32(0) + littleEndian32(32) + littleEndian32(1) +
           littleEndian32(glyphCount) + littleEndian32(glyphSize) + littleEndian32(height) + littleEndian32(width);
}

TEST_F(FontDirectory, reads_a_psf2_table_and_passes_over_its_sequences) {
    // Glyph 0 is "A", and also draws "e" with a combining acute accent; glyph 1 is "B" and "é".
    const std::string table = std::string(
                                  "A\xFE"
                                  "e\xCC\x81\xFF",
                                  6) +
                              "B\xC3\xA9\xFF";
    writeGzip("font.psf.gz", psf2Header(2, 2, 2, 8) + "\x81\x42\x18\x24" + table);
    Result<PsfFont> font = readPsfFont(directory / "font.psf.gz");
    ASSERT_FALSE(font.isError()) << font.error().fault;
    ASSERT_NE(font.value().rowsOf(U'A'), nullptr);
    EXPECT_EQ(font.value().rowsOf(U'A')[1], 0x42);
    ASSERT_NE(font.value().rowsOf(U'é'), nullptr);
    EXPECT_EQ(font.value().rowsOf(U'é')[0], 0x18);
    EXPECT_EQ(font.value().rowsOf(U'e'), nullptr) << "an e with an accent is not an e";
    EXPECT_EQ(font.value().rowsOf(0x301), nullptr);
}

TEST_F(FontDirectory, refuses_a_psf2_font_cut_short_or_with_a_header_that_does_not_add_up) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* fault;
    };
    const Case cases[] = {
        {"cut inside the glyphs", psf2Header(2, 2, 2, 8) + "\x81\x42\x18", "ends inside its glyphs"},
        {"cut inside the table", psf2Header(2, 2, 2, 8) + "\x81\x42\x18\x24" + "A\xFF",
         "ends inside its Unicode table"},
        {"a glyph size larger than its rows", psf2Header(1, 3, 2, 8) + "\x81\x42\x18" + "A\xFF",
         "has a header that describes no font"},
        // clang-format off
        {"a glyph size smaller than its rows", psf2Header(2, 1, 2, 8) + "\x81\x42" + "A\xFF" "B\xFF",
         // clang-format on
         "has a header that describes no font"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        writeGzip("font.psf.gz", test.bytes);
        Result<PsfFont> font = readPsfFont(directory / "font.psf.gz");
        ASSERT_TRUE(font.isError());
        EXPECT_EQ(font.error().fault, test.fault);
    }
}

TEST_F(FontDirectory, reads_the_second_half_of_a_psf1_font_of_512_glyphs) {
    // One row a glyph; every glyph's row is its number's low byte, and only glyph 300 has a code point.
    std::string font("\x36\x04\x03\x01", 4);
    for (unsigned glyph = 0; glyph < 512; ++glyph)
        font += static_cast<char>(glyph);
    for (unsigned glyph = 0; glyph < 512; ++glyph)
        font += glyph == 300 ? std::string("Z\0\xFF\xFF", 4) : std::string("\xFF\xFF");
    writeGzip("font.psf.gz", font);
    Result<PsfFont> read = readPsfFont(directory / "font.psf.gz");
    ASSERT_FALSE(read.isError()) << read.error().fault;
    ASSERT_NE(read.value().rowsOf(U'Z'), nullptr);
    EXPECT_EQ(read.value().rowsOf(U'Z')[0], 300 & 0xFF);
}

TEST_F(FontDirectory, passes_over_a_font_whose_glyphs_are_not_eight_by_sixteen) {
    copyFont("FullGreek-VGA16.psf.gz");
    copyFont("Lat15-VGA16.psf.gz");
    Result<PcFont> without = PcFont::load(directory);
    ASSERT_FALSE(without.isError()) << without.error().fault;
    // An 8x2 font under the second name, with the å that the first font lacks.
    const std::string rows(32, '\xFF');
    writeGzip("Uni2-VGA16.psf.gz",
              psf2Header(16, 2, 2, 8) + rows + std::string("\xC3\xA5\xFF") + std::string(15, '\xFF'));
    Result<PcFont> with = PcFont::load(directory);
    ASSERT_FALSE(with.isError()) << with.error().fault;
    EXPECT_EQ(with.value().glyph(0x86), without.value().glyph(0x86));
}

}  // namespace
}  // namespace lectern::font
