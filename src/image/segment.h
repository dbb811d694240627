#pragma once
// The one way the core reaches memory: bytes and words at 16-bit offsets of its own segment, the
// typed view of the record, and words in other segments (video memory, the environment block).
// Each target's include directory supplies segment_access.h with the definitions.

#include <stdint.h>

#include "image/layout.h"
#include "segment_access.h"

namespace lectern {

inline ImageData& image() { return *reinterpret_cast<ImageData*>(segmentAddress(imageDataOffset)); }
inline ViewerFlags& flags() { return image().flags; }

inline uint8_t imageByte(uint16_t offset) { return *segmentAddress(offset); }
inline void setImageByte(uint16_t offset, uint8_t value) { *segmentAddress(offset) = value; }

}  // namespace lectern
