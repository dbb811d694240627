#pragma once
// The DOS code pages an image can be built for: the character set its document bytes are in. DOS
// itself shows them through the machine's own code page; the faces on the host draw each byte as the
// glyph it has in the image's code page. The image records which one in a byte of the record
// (ImageData::codePage) that was free; 0 is code page 437, so that nothing changes for it.

#include <array>
#include <cstdint>
#include <optional>

namespace lectern {

enum class DosCodePage : uint8_t { cp437, cp850, cp852, cp866, cp737 };

struct DosCodePageFacts {
    DosCodePage page;
    uint16_t number;        // as DOS names it: CHCP 866
    uint8_t storedByte;     // in ImageData::codePage
    const char* iconvName;  // the name iconv converts it by
    const char* scripts;    // what it is for, as its users know it
};

constexpr std::array<DosCodePageFacts, 5> dosCodePages = {{
    // page, number, stored byte, iconv's name, what it is for
    {DosCodePage::cp437, 437, 0, "CP437", "the PC's own set: English, box drawing"},
    {DosCodePage::cp850, 850, 1, "CP850", "Western European"},
    {DosCodePage::cp852, 852, 2, "CP852", "Central European"},
    {DosCodePage::cp866, 866, 3, "CP866", "Cyrillic"},
    {DosCodePage::cp737, 737, 4, "CP737", "Greek"},
}};

constexpr bool inPageOrder(const std::array<DosCodePageFacts, 5>& pages) {
    for (size_t index = 0; index < pages.size(); ++index)
        if (static_cast<size_t>(pages[index].page) != index || pages[index].storedByte != index)
            return false;
    return true;
}
static_assert(inPageOrder(dosCodePages), "one entry for each page, in the order of the enum and of the stored bytes");
static_assert(dosCodePages[0].storedByte == 0, "code page 437 stores the byte the record held before it had the item");

constexpr const DosCodePageFacts& factsOf(DosCodePage page) { return dosCodePages[static_cast<size_t>(page)]; }

constexpr std::optional<DosCodePage> dosCodePageNumbered(uint16_t number) {
    for (const DosCodePageFacts& facts : dosCodePages)
        if (facts.number == number)
            return facts.page;
    return std::nullopt;
}

// The page a stored byte names; none for a byte this build does not know (a later one's page).
constexpr std::optional<DosCodePage> dosCodePageStored(uint8_t byte) {
    if (byte >= dosCodePages.size())
        return std::nullopt;
    return dosCodePages[byte].page;
}

}  // namespace lectern
