#pragma once
// The order in which the text search and the bookmark jumps look at lines: the rest of the start
// line after the start position, every following text line, then from the first line up to and
// including the start line.

#include <stdint.h>

namespace lectern {

// Scans one line from a position up to its CR; on a hit it may report a position in `found`.
using LineScan = bool (*)(uint16_t position, uint8_t argument, uint16_t& found);

struct SearchHit {
    int16_t line;
    uint16_t position;  // what the scan reported
};

// The first stretch is line `startLine` from byte `startIndex` on (empty past the text lines or when
// the line is no longer than startIndex); the wrap ends at `wrapEnd`, or at the last text line when
// that comes first.
bool searchInOrder(int16_t startLine, uint16_t startIndex, int16_t wrapEnd, LineScan scan, uint8_t argument,
                   SearchHit& hit);

}  // namespace lectern
