// Glyph tables by code page.

#include "frontend/common/code_page_glyphs.h"

#include <optional>

#include "frontend/common/glyphs.h"
#include "text/pc_code_page.h"

namespace lectern::common {
namespace {

// Builds one 256-entry table per code page at its first request and keeps it for later calls.
// Every byte starts from glyphOf; a page other than 437 that iconv can convert then overwrites
// entries 80h to FFh.
GlyphTable tableOf(DosCodePage page) {
    GlyphTable table{};
    for (unsigned byte = 0; byte < table.size(); ++byte)
        table[byte] = glyphOf(static_cast<uint8_t>(byte));
    if (page == DosCodePage::cp437)
        return table;
    Result<PcCodePage> codePage = PcCodePage::open(page);
    if (!codePage)
        return table;
    for (unsigned byte = 0x80; byte < table.size(); ++byte)
        table[byte] = codePage.value().codePointOf(static_cast<uint8_t>(byte));
    return table;
}

}  // namespace

const GlyphTable& glyphTableOf(DosCodePage page) {
    static std::array<std::optional<GlyphTable>, dosCodePages.size()> tables;
    // The enum value is the index, so each page must number below dosCodePages.size().
    std::optional<GlyphTable>& table = tables[static_cast<size_t>(page)];
    if (!table)
        table = tableOf(page);
    return *table;
}

}  // namespace lectern::common
