// A build tool: writes what image/layout.h says of the fixed part for the files that cannot include
// it. For image_record.S, as assembler symbols: the banner's line widths and size, the record's
// offsets, the capacities of its fields and buffers and the scan codes of ScanCodeTable; the assembly file places every item's
// stored values at its offset with .org, so an item whose values outgrow their room stops the build
// (.org cannot move back). For fixed_part.ld, as linker symbols: the addresses the linker script
// checks the entry stub, the banner and the record against.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "image/layout.h"
#include "image/record_items.h"
#include "shared/scan_codes.h"
#include "shared/viewer_facts.h"

namespace {

struct Extent {
    size_t offset;
    size_t size;
};

#define LECTERN_EXTENT(member, name, role) \
    Extent{offsetof(lectern::ImageData, member), sizeof(lectern::ImageData::member)},
constexpr Extent extents[] = {LECTERN_RECORD_ITEMS(LECTERN_EXTENT)};
#undef LECTERN_EXTENT

// The list names every item of the record, in its order.
constexpr bool listsTheWholeRecord() {
    size_t next = 0;
    for (const Extent& extent : extents) {
        if (extent.offset != next)
            return false;
        next = extent.offset + extent.size;
    }
    return next == sizeof(lectern::ImageData);
}
static_assert(listsTheWholeRecord(),
              "LECTERN_RECORD_ITEMS (image/record_items.h) must list every item of ImageData in its order");

void writeAssemblerSymbols(std::FILE* output) {
    std::fprintf(output, "# Made by record_offsets from image/layout.h at build time.\n");
#define LECTERN_WRITE_SYMBOL(name, value) std::fprintf(output, "        .set    %s, %u\n", name, unsigned{value});
    LECTERN_WRITE_SYMBOL("bannerSize", lectern::bannerSize)
    LECTERN_WRITE_SYMBOL("bannerToolLineWidth", lectern::bannerToolLineWidth)
    LECTERN_WRITE_SYMBOL("bannerRightsLineWidth", lectern::bannerRightsLineWidth)
    for (uint8_t line = 0; line < lectern::bannerNoticeLineCount; ++line)
        std::fprintf(output, "        .set    bannerNoticeLineWidth%u, %u\n", unsigned{line},
                     unsigned{lectern::bannerNoticeLineWidths[line]});
    LECTERN_WRITE_SYMBOL("endOfFileByte", lectern::endOfFileByte)
    std::fprintf(output, "        .set    recordStart, 0x%04X\n", lectern::imageDataOffset);
#define LECTERN_WRITE_OFFSET(member, name, role) \
    std::fprintf(output, "        .set    recordOffset_%s, 0x%04X\n", #member, LECTERN_IMAGE_OFFSET(member));
    LECTERN_RECORD_ITEMS(LECTERN_WRITE_OFFSET)
#undef LECTERN_WRITE_OFFSET
    std::fprintf(output, "        .set    recordEnd, 0x%04X\n", lectern::imageDataEnd);
    // The capacities and sizes the stored values fill.
#define LECTERN_WRITE_SIZE(name) LECTERN_WRITE_SYMBOL(#name, lectern::name)
    LECTERN_WRITE_SIZE(fileNameFieldCapacity)
    LECTERN_WRITE_SIZE(searchFieldCapacity)
    LECTERN_WRITE_SIZE(lineNumberFieldCapacity)
    LECTERN_WRITE_SIZE(footerTextSize)
    LECTERN_WRITE_SIZE(headerTextSize)
    LECTERN_WRITE_SIZE(promptTextSize)
    LECTERN_WRITE_SIZE(stackAreaSize)
    LECTERN_WRITE_SIZE(commandTailSize)
    // Stored start values that other code goes by as well.
    LECTERN_WRITE_SIZE(defaultTextAttribute)
    LECTERN_WRITE_SIZE(pspFirstFcb)
    LECTERN_WRITE_SIZE(pspSecondFcb)
#undef LECTERN_WRITE_SIZE
    // The scan codes ScanCodeTable stores, by name.
#define LECTERN_WRITE_SCAN_CODE(name, code) std::fprintf(output, "        .set    %s, 0x%02X\n", #name, unsigned{code});
    LECTERN_SCAN_CODES(LECTERN_WRITE_SCAN_CODE)
#undef LECTERN_WRITE_SCAN_CODE
#undef LECTERN_WRITE_SYMBOL
}

void writeLinkerSymbols(std::FILE* output) {
    std::fprintf(output, "/* Made by record_offsets from image/layout.h at build time. */\n");
    std::fprintf(output, "imageOriginAddress = 0x%04X;\n", lectern::imageOrigin);
    std::fprintf(output, "bannerAddress = 0x%04X;\n", lectern::bannerOffset);
    std::fprintf(output, "recordAddress = 0x%04X;\n", lectern::imageDataOffset);
    std::fprintf(output, "recordEndAddress = 0x%04X;\n", lectern::imageDataEnd);
}

bool writeFile(const char* path, void (*write)(std::FILE*)) {
    std::FILE* output = std::fopen(path, "w");
    if (!output) {
        std::perror(path);
        return false;
    }
    write(output);
    if (std::fclose(output) != 0) {
        std::perror(path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argumentCount, char** arguments) {
    if (argumentCount != 3) {
        std::fprintf(stderr, "usage: record_offsets ASSEMBLER-OUTPUT LINKER-OUTPUT\n");
        return 2;
    }
    if (!writeFile(arguments[1], writeAssemblerSymbols) || !writeFile(arguments[2], writeLinkerSymbols))
        return 1;
    return 0;
}
