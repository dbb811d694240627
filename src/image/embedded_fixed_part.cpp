// Access to the fixed parts that fixed_part.S embeds in the host tools.

#include "image/embedded_fixed_part.h"

#include "image/layout.h"

// Copies each embedded byte range into a vector and derives from its length where a document
// starts and what room remains.
extern "C" const uint8_t lecternFixedPart[];
extern "C" const uint8_t lecternFixedPartEnd[];
extern "C" const uint8_t lecternExtendedFixedPart[];
extern "C" const uint8_t lecternExtendedFixedPartEnd[];

namespace lectern {

const std::vector<uint8_t>& embeddedFixedPart(ImageLayout layout) {
    // Both copies are made on the first call and kept, so later calls return the same vectors.
    static const std::vector<uint8_t> standard(lecternFixedPart, lecternFixedPartEnd);
    static const std::vector<uint8_t> extended(lecternExtendedFixedPart, lecternExtendedFixedPartEnd);
    return layout == ImageLayout::extended ? extended : standard;
}

uint16_t embeddedDocumentStart(ImageLayout layout) {
    return static_cast<uint16_t>(imageOrigin + embeddedFixedPart(layout).size());
}

uint32_t embeddedDocumentRoom() { return imageLimit - embeddedDocumentStart(); }

uint32_t largestDocumentRoom() {
    // The start offset already counts the PSP's 100h bytes, which largestProgramMemory includes.
    return largestProgramMemory - embeddedDocumentStart(ImageLayout::extended) - sizeof(ChunkDirectory);
}
// The vector's first byte belongs at 0100h, so textAttribute at 03CBh is index 02CBh.
uint8_t embeddedTextAttribute() { return embeddedFixedPart()[LECTERN_IMAGE_OFFSET(textAttribute) - imageOrigin]; }

}  // namespace lectern
