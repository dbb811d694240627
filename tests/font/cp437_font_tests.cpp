// The code page 437 font as composed from the console fonts of the console-setup-linux package.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "frontend/font/cp437_font.h"
#include "frontend/font/psf_font.h"

namespace lectern::font {
namespace {

namespace fs = std::filesystem;

// Checks how a whole font is put together from several console font files, and how one such file
// is read or refused. The first tests load the installed fonts and compare glyphs with known rows.
// The others load from a temporary directory of their own, filled with copies of installed fonts
// and small gzip files made on the spot, so each test decides which glyphs can be found. Loading
// must be seen to succeed before a glyph is asked for.
TEST(Cp437Font, finds_every_glyph_and_draws_known_ones_as_the_vga_does) {
    Result<Cp437Font> font = Cp437Font::load();
    ASSERT_FALSE(font.isError()) << font.error().fault;
    struct Case {
        uint8_t character;
        Cp437Font::Glyph rows;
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
    // One lit and one unlit point, so an isLit that gives the same answer for both fails.
    EXPECT_TRUE(font.value().isLit('A', 3, 2));
    EXPECT_FALSE(font.value().isLit('A', 0, 2));
}

TEST(Cp437Font, takes_the_letters_the_first_font_lacks_from_the_next) {
    Result<Cp437Font> font = Cp437Font::load();
    ASSERT_FALSE(font.isError()) << font.error().fault;
    // å (86h) is not in the first file; it must differ from a and from a blank.
    EXPECT_NE(font.value().glyph(0x86), font.value().glyph('a'));
    EXPECT_NE(font.value().glyph(0x86), Cp437Font::Glyph{});
}

// Gives each test an empty directory and removes it afterwards, so a font left by one test cannot
// supply a glyph to the next.
class FontDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes that run at the same time out of each other's
        // directory.
        directory = fs::temp_directory_path() / ("lectern-font-" + std::to_string(::getpid()));
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    void copyFont(const char* name) { fs::copy_file(fs::path(Cp437Font::defaultDirectory) / name, directory / name); }
    void writeGzip(const char* name, const std::string& bytes) {
        gzFile file = gzopen((directory / name).c_str(), "wb");
        gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
        // Closing writes out what zlib still buffers, so it must come before the font is read.
        gzclose(file);
    }

    fs::path directory;
};

// With only the Greek font present, the load must fail and its message must give the missing
// character in hex.
TEST_F(FontDirectory, names_the_first_glyph_that_no_font_holds) {
    copyFont("FullGreek-VGA16.psf.gz");
    Result<Cp437Font> font = Cp437Font::load(directory);
    ASSERT_TRUE(font.isError());
    EXPECT_NE(font.error().fault.find("86h"), std::string::npos) << font.error().fault;
}

TEST_F(FontDirectory, passes_over_a_broken_file_and_reads_the_rest) {
    copyFont("FullGreek-VGA16.psf.gz");
    copyFont("Lat15-VGA16.psf.gz");
    // The header announces glyphs of 16 bytes, but only nine bytes follow, so the file ends inside
    // its first glyph. The letter 86h then has to come from Lat15.
    writeGzip("Uni2-VGA16.psf.gz", std::string("\x36\x04\x03\x10", 4) + "cut short");
    Result<Cp437Font> font = Cp437Font::load(directory);
    EXPECT_FALSE(font.isError()) << font.error().fault;
}

TEST_F(FontDirectory, refuses_files_that_are_no_font_with_a_table) {
    struct Case {
        const char* bytes;
        size_t length;
        const char* fault;
    };
    // The lengths are given because some of these bytes are NUL, where a plain C string would end.
    // The third case has no glyph bytes either, so the missing table must be reported before the
    // missing glyphs.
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

}  // namespace
}  // namespace lectern::font
