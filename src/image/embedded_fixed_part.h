#pragma once
// The DOS fixed part this build of lectern carries: the bytes from 0100h that every executable it
// writes starts with, and where a document starts behind them.

#include <cstdint>
#include <vector>

namespace lectern {

const std::vector<uint8_t>& embeddedFixedPart();

// The end of the embedded fixed part: where the builder puts the document.
uint16_t embeddedDocumentStart();

// The room behind the embedded fixed part for a document's text and its LineTable together.
uint32_t embeddedDocumentRoom();

}  // namespace lectern
