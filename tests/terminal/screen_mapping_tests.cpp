// What the terminal shows for video memory: glyphs and colours.

#include <gtest/gtest.h>

#include <set>

#include "frontend/common/glyphs.h"
#include "frontend/common/palette.h"
#include "text/pc_code_page.h"

namespace lectern::common {
namespace {

TEST(Glyphs, showTheControlRangeAsThePcSymbols) {
    EXPECT_EQ(glyphOf(0x00), U' ');
    EXPECT_EQ(glyphOf(0x01), U'\u263A');
    EXPECT_EQ(glyphOf(0x18), U'\u2191');
    EXPECT_EQ(glyphOf(0x19), U'\u2193');
    EXPECT_EQ(glyphOf(0x1A), U'\u2192');
    EXPECT_EQ(glyphOf(0x1B), U'\u2190');
    EXPECT_EQ(glyphOf(0x7F), U'\u2302');
}

TEST(Glyphs, giveEveryPrintableByteAGlyphOfItsOwn) {
    // A typed character maps back to the one byte that shows it, so no two bytes share a glyph.
    for (unsigned character = 0x20; character <= 0xFE; ++character)
        EXPECT_EQ(characterOf(glyphOf(static_cast<uint8_t>(character))), character) << std::hex << character;
    EXPECT_EQ(characterOf(U'\u263A'), std::nullopt) << "control codes are never typed as characters";
}

// The builder's conversion tables come from iconv, the faces' table is written out by hand: the
// two must agree on every byte that shows as a symbol, or a document shows other characters than
// its author wrote (the line ends are symbols here and line ends there, NUL an empty cell).
TEST(Glyphs, agreeWithTheBuildersCodePage) {
    Result<PcCodePage> codePage = PcCodePage::open();
    ASSERT_FALSE(codePage.isError()) << codePage.error().fault;
    for (unsigned character = 1; character <= 0xFF; ++character) {
        if (character == 0x0A || character == 0x0D)
            continue;
        EXPECT_EQ(glyphOf(static_cast<uint8_t>(character)),
                  codePage.value().codePointOf(static_cast<uint8_t>(character)))
            << std::hex << character;
    }
    EXPECT_EQ(glyphOf(0x0A), U'\u25D9');
    EXPECT_EQ(glyphOf(0x0D), U'\u266A');
}

TEST(Glyphs, spellRowsInUtf8) {
    // Characters with their attributes between them, as video memory holds them.
    const uint8_t row[] = {'A', 0x1F, 0x00, 0x1F, 0xC9, 0x1E};
    EXPECT_EQ(utf8Text(row, 3, 2), "A \u2554");
}

TEST(Palette, givesEachPcColourItsOwnPaletteEntry) {
    // Each entry is redefined to its PC colour where the terminal allows, so none may be shared.
    std::set<int> entries;
    for (uint8_t colour = 0; colour < 16; ++colour)
        entries.insert(paletteEntryOf(colour));
    EXPECT_EQ(entries.size(), 16u);
    EXPECT_EQ(paletteEntryOf(1), 19);    // 0000AFh for blue 0000AAh
    EXPECT_EQ(paletteEntryOf(15), 231);  // white
}

TEST(Palette, givesThePcColoursOfTheColourAdapter) {
    // Brown is the one colour that is not a mix of 00h, AAh and 55h levels by bits.
    const Rgb brown = pcColour(6);
    EXPECT_EQ(brown.red, 0xAA);
    EXPECT_EQ(brown.green, 0x55);
    EXPECT_EQ(brown.blue, 0x00);
    EXPECT_EQ(styleOf(0x06, Display::colour, ColourDepth::direct).foreground, 0xAA5500);
    EXPECT_EQ(styleOf(0x0E, Display::colour, ColourDepth::direct).foreground, 0xFFFF55);
    EXPECT_EQ(styleOf(0x08, Display::colour, ColourDepth::direct).foreground, 0x555555);
}

TEST(Palette, showsTheBarsAndTheTextExactlyInDirectColour) {
    CellStyle bar = styleOf(0x70, Display::colour, ColourDepth::direct);
    EXPECT_EQ(bar.foreground, 0x000000);
    EXPECT_EQ(bar.background, 0xAAAAAA);
    CellStyle text = styleOf(0x1F, Display::colour, ColourDepth::direct);
    EXPECT_EQ(text.foreground, 0xFFFFFF);
    EXPECT_EQ(text.background, 0x0000AA);
}

TEST(Palette, showsTheBlinkBitAsABrightBackground) {
    EXPECT_EQ(styleOf(0x9F, Display::colour, ColourDepth::direct).background, 0x5555FF);
    EXPECT_EQ(styleOf(0x9F, Display::colour, ColourDepth::sixteen).background, 12);  // ANSI bright blue
}

TEST(Palette, makesDoWithEightColours) {
    CellStyle style = styleOf(0x9E, Display::colour, ColourDepth::eight);
    EXPECT_EQ(style.foreground, 3);  // yellow is bright brown: ANSI yellow, in bold
    EXPECT_TRUE(style.bold);
    EXPECT_EQ(style.background, 4);  // the bright background is beyond eight colours
}

TEST(Palette, showsMonochromeAttributesInGreys) {
    struct Case {
        uint8_t attribute;
        int foreground;
        int background;
        bool underline;
    };
    // In 16 colours: 0 black, 7 light grey, 8 dark grey, 15 white.
    const Case cases[] = {
        {0x07, 7, 0, false},   // normal
        {0x0F, 15, 0, false},  // intense
        {0x70, 0, 7, false},   // reverse
        {0x01, 7, 0, true},    // underline
        {0x00, 0, 0, false},   // nothing shows
        {0x1F, 15, 0, false},  // a colour attribute: the background is black, the text intense
        {0x87, 7, 8, false},   // the blink bit brightens the background
    };
    for (const Case& entry : cases) {
        CellStyle style = styleOf(entry.attribute, Display::monochrome, ColourDepth::sixteen);
        EXPECT_EQ(style.foreground, entry.foreground) << std::hex << int(entry.attribute);
        EXPECT_EQ(style.background, entry.background) << std::hex << int(entry.attribute);
        EXPECT_EQ(style.underline, entry.underline) << std::hex << int(entry.attribute);
    }
}

TEST(Palette, usesReverseVideoWithoutColours) {
    EXPECT_TRUE(styleOf(0x70, Display::colour, ColourDepth::none).reverse);
    EXPECT_FALSE(styleOf(0x1F, Display::colour, ColourDepth::none).reverse);
    EXPECT_TRUE(styleOf(0x1F, Display::colour, ColourDepth::none).bold);
}

}  // namespace
}  // namespace lectern::common
