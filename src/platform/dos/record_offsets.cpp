// A build tool: writes the record's offsets, as image/layout.h lays the record out, and the
// capacities of its fields and buffers, as assembler symbols for image_record.S. The assembly file places every item's stored values at its offset
// with .org, so the offsets have one source; an item whose values outgrow their room stops the
// build, since .org cannot move back.

#include <cstddef>
#include <cstdio>

#include "image/layout.h"

#define LECTERN_RECORD_ITEMS(X)                                                                                 \
    X(keyWaitMessage) X(videoModeMessage) X(flags) X(autoScrollDirection) X(keyHandlerTable) X(insertMode)      \
    X(checkpointView) X(writePrompt) X(fileNameField) X(checkpointStage) X(textAttribute) X(footerText)        \
    X(scanCodeTable) X(reserved2) X(headerText) X(searchLength) X(searchField) X(lineNumberPrompt)             \
    X(lineNumberField) X(searchPrompt) X(topLine) X(columnOffset) X(drawRow) X(documentLength) X(lineCount)    \
    X(lineTable) X(stackArea) X(redirectionsSinceWait) X(savedStackSegment) X(savedStackPointer)               \
    X(checkpointRequests) X(commandTail) X(execParameterBlock)

namespace {

struct Extent {
    size_t offset;
    size_t size;
};

#define LECTERN_EXTENT(member) Extent{offsetof(lectern::ImageData, member), sizeof(lectern::ImageData::member)},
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
static_assert(listsTheWholeRecord(), "LECTERN_RECORD_ITEMS must list every item of ImageData in its order");

}  // namespace

int main(int argumentCount, char** arguments) {
    if (argumentCount != 2) {
        std::fprintf(stderr, "usage: record_offsets OUTPUT\n");
        return 2;
    }
    std::FILE* output = std::fopen(arguments[1], "w");
    if (!output) {
        std::perror(arguments[1]);
        return 1;
    }
    std::fprintf(output, "# Made by record_offsets from image/layout.h at build time.\n");
    std::fprintf(output, "        .set    recordStart, 0x%04X\n", lectern::imageDataOffset);
#define LECTERN_WRITE_OFFSET(member) \
    std::fprintf(output, "        .set    recordOffset_%s, 0x%04X\n", #member, LECTERN_IMAGE_OFFSET(member));
    LECTERN_RECORD_ITEMS(LECTERN_WRITE_OFFSET)
#undef LECTERN_WRITE_OFFSET
    std::fprintf(output, "        .set    recordEnd, 0x%04X\n", lectern::imageDataEnd);
    // The capacities and sizes the stored values fill.
#define LECTERN_WRITE_SIZE(name) std::fprintf(output, "        .set    %s, %u\n", #name, unsigned{lectern::name});
    LECTERN_WRITE_SIZE(fileNameFieldCapacity)
    LECTERN_WRITE_SIZE(searchFieldCapacity)
    LECTERN_WRITE_SIZE(lineNumberFieldCapacity)
    LECTERN_WRITE_SIZE(footerTextSize)
    LECTERN_WRITE_SIZE(headerTextSize)
    LECTERN_WRITE_SIZE(promptTextSize)
    LECTERN_WRITE_SIZE(stackAreaSize)
    LECTERN_WRITE_SIZE(commandTailSize)
#undef LECTERN_WRITE_SIZE
    return std::fclose(output) == 0 ? 0 : 1;
}
