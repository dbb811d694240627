// The shared search order over the LineTable.

#include "search/search_order.h"

#include "shared/document.h"
#include "shared/view.h"

namespace lectern {
namespace {

uint16_t lineLength(int16_t line) {
    return static_cast<uint16_t>(lineStart(static_cast<uint16_t>(line + 1)) - lineStart(static_cast<uint16_t>(line)) - 2);
}

bool scanLines(int16_t first, int16_t last, LineScan scan, uint8_t argument, SearchHit& hit) {
    for (int16_t line = first; line <= last; ++line) {
        if (scan(lineStart(static_cast<uint16_t>(line)), argument, hit.position)) {
            hit.line = line;
            return true;
        }
    }
    return false;
}

}  // namespace

bool searchInOrder(int16_t startLine, uint16_t startIndex, int16_t wrapEnd, LineScan scan, uint8_t argument,
                   SearchHit& hit) {
    int16_t last = lastTextLine();
    if (startLine >= 0 && startLine <= last && lineLength(startLine) > startIndex) {
        uint16_t position = static_cast<uint16_t>(lineStart(static_cast<uint16_t>(startLine)) + startIndex);
        if (scan(position, argument, hit.position)) {
            hit.line = startLine;
            return true;
        }
    }
    if (scanLines(static_cast<int16_t>(startLine + 1), last, scan, argument, hit))
        return true;
    return scanLines(0, wrapEnd < last ? wrapEnd : last, scan, argument, hit);
}

}  // namespace lectern
