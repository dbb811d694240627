// Bookmarks: "~#" and a digit anywhere in a line. A jump makes the marker's line the top line and
// shifts the view so that the top row begins at the marker; the next jump starts just after it.

#include "search/search_order.h"
#include "shared/document.h"
#include "shared/key_handlers.h"

namespace lectern {
namespace {

constexpr uint8_t markerLength = 3;

enum class MarkerScan : uint8_t { plain, tilde, mark };

// The three-state scan: "~~" is a literal tilde, "~#" and the wanted digit a hit. On a hit `after`
// is the position just past the digit.
bool findBookmarkInLine(uint16_t position, uint8_t digit, uint16_t& after) {
    MarkerScan state = MarkerScan::plain;
    for (;;) {
        uint8_t byte = documentByte(position++);
        if (byte == carriageReturn)
            return false;
        switch (state) {
        case MarkerScan::plain:
            state = byte == '~' ? MarkerScan::tilde : MarkerScan::plain;
            break;
        case MarkerScan::tilde:
            state = byte == '#' ? MarkerScan::mark : MarkerScan::plain;
            break;
        case MarkerScan::mark:
            if (byte == digit) {
                after = position;
                return true;
            }
            state = byte == '~' ? MarkerScan::tilde : MarkerScan::plain;
            break;
        }
    }
}

}  // namespace

extern "C" Stage jumpToBookmark(uint8_t digit) {
    int16_t startLine = image().topLine;
    SearchHit hit{0, 0};
    if (searchInOrder(startLine, static_cast<uint16_t>(image().columnOffset + 1), startLine, findBookmarkInLine, digit,
                      hit)) {
        uint16_t marker = static_cast<uint16_t>(hit.position - markerLength);
        image().columnOffset = static_cast<int16_t>(marker - lineStart(static_cast<uint16_t>(hit.line)));
        image().topLine = hit.line;
    }
    return Stage::cycleRedraw;
}

}  // namespace lectern
