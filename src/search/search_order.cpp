// The shared search order over the LineTable.

#include "search/search_order.h"

#include "shared/document.h"
#include "shared/view.h"

namespace lectern {
namespace {

bool scanLines(int16_t first, int16_t last, LineScan scan, uint8_t argument, SearchHit& hit) {
    // An empty range, first after last, returns false without a scan. In the extended layout
    // lineStart also picks the chunk the scan then reads, so it is called anew for each line.
    for (int16_t line = first; !lineAfter(line, last); ++line) {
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
    // A start at or past the line's CR must be skipped: with length 5, index 6 is the LF, and the
    // scan would run on into the next line.
    if ((documentInChunks() || startLine >= 0) && !lineAfter(startLine, last) &&
        lineLength(static_cast<uint16_t>(startLine)) > startIndex) {
        uint16_t position = static_cast<uint16_t>(lineStart(static_cast<uint16_t>(startLine)) + startIndex);
        if (scan(position, argument, hit.position)) {
            hit.line = startLine;
            return true;
        }
    }
    if (scanLines(static_cast<int16_t>(startLine + 1), last, scan, argument, hit))
        return true;
    // The standard layout's minimum written out: through lineBefore the fixed part comes out 12 bytes
    // longer.
    if (documentInChunks())
        return scanLines(0, lineBefore(wrapEnd, last) ? wrapEnd : last, scan, argument, hit);
    // With last 9 and a start line of 10, both earlier stretches are empty and this one covers 0
    // to 9.
    return scanLines(0, wrapEnd < last ? wrapEnd : last, scan, argument, hit);
}

}  // namespace lectern
