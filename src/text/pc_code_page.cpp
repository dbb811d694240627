// DOS code pages through iconv, with the control range's symbols from our own table.

#include "text/pc_code_page.h"

#include <iconv.h>

#include <utility>

#include "base/hex_text.h"
#include "text/code_page_437_glyphs.h"
#include "text/utf8_text.h"

namespace lectern {
namespace {

// Opening a code page fills a table of 256 characters, one for each byte, and keeps one iconv
// descriptor for the way back. From byte to character is then a lookup in that table, while a
// character finds its byte by ASCII first, the control symbols second and iconv last. Both ways
// draw on controlSymbolTable, which is built and checked at compile time. Copies of a PcCodePage
// share the kept descriptor, whose state changes with each conversion, so their calls to byteOf
// must not overlap.
constexpr char utf8Name[] = "UTF-8";
constexpr uint8_t lineFeedByte = 0x0A;
constexpr uint8_t carriageReturnByte = 0x0D;
constexpr uint8_t deleteByte = 0x7F;

// The control range's symbols, as the glyph table has them.
constexpr ControlSymbol controlSymbolOf(uint8_t byte) { return ControlSymbol{byte, codePage437Glyphs[byte]}; }

// Index runs from 0 to 30, which gives the bytes 01h to 1Fh, and 7Fh is put after them: 32
// symbols.
template <size_t... Index>
constexpr std::array<ControlSymbol, sizeof...(Index) + 1> controlRangeSymbols(std::index_sequence<Index...>) {
    return {{controlSymbolOf(static_cast<uint8_t>(Index + 1))..., controlSymbolOf(deleteByte)}};
}
constexpr auto controlSymbolTable = controlRangeSymbols(std::make_index_sequence<0x1F>{});

constexpr bool coversTheControlRange(const std::array<ControlSymbol, 32>& table) {
    for (size_t index = 0; index < 31; ++index)
        if (table[index].byte != index + 1)
            return false;
    return table[31].byte == deleteByte;
}
static_assert(controlSymbolTable.size() == 0x1F + 1, "one symbol for each of 01h to 1Fh, and one for 7Fh");
static_assert(coversTheControlRange(controlSymbolTable), "the symbols are in byte order, 7Fh last");
// A control byte stands at its own value less one, so 18h is entry 23 and 1Bh entry 26.
static_assert(controlSymbolTable[0x18 - 1].codePoint == U'↑' && controlSymbolTable[0x1B - 1].codePoint == U'←',
              "the arrows of the footer's key list");

const iconv_t failedDescriptor = reinterpret_cast<iconv_t>(-1);  // what iconv_open gives when it fails

std::shared_ptr<void> openDescriptor(const char* to, const char* from) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == failedDescriptor)
        return nullptr;
    // The deleter travels with the pointer, so the descriptor is closed when its last owner goes.
    return std::shared_ptr<void>(descriptor, [](void* open) { iconv_close(static_cast<iconv_t>(open)); });
}

// One conversion of a few bytes; false when iconv refuses them.
bool convert(void* descriptor, const std::string& input, std::string& output) {
    iconv(static_cast<iconv_t>(descriptor), nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string in = input;
    // UTF-8 takes at most four bytes for a character, so 16 hold what the callers here convert;
    // output that did not fit would make iconv fail and give false.
    char buffer[16] = {};
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(static_cast<iconv_t>(descriptor), &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1))
        return false;
    output.assign(buffer, static_cast<size_t>(outPointer - buffer));
    return inLeft == 0;
}

}  // namespace

const std::array<ControlSymbol, 32> controlSymbols = controlSymbolTable;

std::string codePageTitle(DosCodePage page) {
    const DosCodePageFacts& facts = factsOf(page);
    if (page == DosCodePage::cp437)
        return "code page 437, the PC's character set";
    return "code page " + std::to_string(facts.number) + " (" + facts.scripts + ")";
}

Result<PcCodePage> PcCodePage::open(DosCodePage page) {
    PcCodePage codePage;
    codePage.codePage = page;
    const char* codePageName = factsOf(page).iconvName;
    codePage.toCodePage = openDescriptor(codePageName, utf8Name);
    // Only the table below needs this direction, so the descriptor is closed when open returns.
    std::shared_ptr<void> fromCodePage = openDescriptor(utf8Name, codePageName);
    if (!codePage.toCodePage || !fromCodePage)
        return Error{"this system's iconv cannot convert between UTF-8 and code page " +
                     std::to_string(factsOf(page).number) + " (" + codePageName + ")"};

    // The order counts: ASCII first, then the symbols over 01h to 1Fh and 7Fh, then CR and LF put
    // back. So 18h ends as U+2191, while 0Dh stays 0Dh and 00h stays 00h.
    for (unsigned byte = 0; byte < 0x80; ++byte)
        codePage.glyphs[byte] = byte;
    for (const ControlSymbol& symbol : controlSymbolTable)
        codePage.glyphs[symbol.byte] = symbol.codePoint;
    codePage.glyphs[carriageReturnByte] = carriageReturnByte;
    codePage.glyphs[lineFeedByte] = lineFeedByte;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        std::string utf8;
        if (!convert(fromCodePage.get(), std::string(1, static_cast<char>(byte)), utf8))
            return Error{"this system's iconv has no character for the code page " +
                         std::to_string(factsOf(page).number) + " byte " + hexByte(static_cast<uint8_t>(byte))};
        DecodedCharacter character = decodeUtf8(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
        codePage.glyphs[byte] = character.valid ? character.codePoint : U'?';
    }
    return codePage;
}

// U+0018 and U+2191 both give 18h, the first as ASCII and the second through the symbol table.
// U+00E9 is in neither, so its UTF-8 bytes C3h A9h go through iconv, which gives 82h in code page
// 437.
Result<uint8_t, CharacterFault> PcCodePage::byteOf(char32_t codePoint) const {
    if (codePoint < 0x80)
        return static_cast<uint8_t>(codePoint);
    for (const ControlSymbol& symbol : controlSymbolTable) {
        if (symbol.codePoint != codePoint)
            continue;
        // Written into a document, these two bytes would split the line, so their symbols are
        // refused with a fault of their own.
        if (symbol.byte == carriageReturnByte || symbol.byte == lineFeedByte)
            return CharacterFault::lineEnd;
        return symbol.byte;
    }
    std::string utf8;
    appendUtf8(utf8, codePoint);
    std::string converted;
    // Only bytes from 80h up are taken: below that, iconv would give control characters.
    if (!convert(toCodePage.get(), utf8, converted) || converted.size() != 1 ||
        static_cast<uint8_t>(converted[0]) < 0x80)
        return CharacterFault::noPlace;
    return static_cast<uint8_t>(converted[0]);
}

std::string PcCodePage::utf8Of(const std::vector<uint8_t>& text) const {
    std::string utf8;
    utf8.reserve(text.size() + text.size() / 4);
    for (uint8_t byte : text)
        appendUtf8(utf8, glyphs[byte]);
    return utf8;
}

}  // namespace lectern
