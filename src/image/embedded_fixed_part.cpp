// Access to the fixed part that fixed_part.S embeds in the host tools.

#include "image/embedded_fixed_part.h"

#include "image/layout.h"

extern "C" const uint8_t lecternFixedPart[];
extern "C" const uint8_t lecternFixedPartEnd[];

namespace lectern {

const std::vector<uint8_t>& embeddedFixedPart() {
    static const std::vector<uint8_t> bytes(lecternFixedPart, lecternFixedPartEnd);
    return bytes;
}

uint16_t embeddedDocumentStart() { return static_cast<uint16_t>(imageOrigin + embeddedFixedPart().size()); }

uint32_t embeddedDocumentRoom() { return imageLimit - embeddedDocumentStart(); }

}  // namespace lectern
