// Screen output: which writes honour directVideo, the retrace-synchronised direct path, and the
// bars with their Row and Col digits.

#include "console/screen.h"

#include "console/services.h"
#include "image/document_chunks.h"
#include "image/segment.h"
#include "shared/viewer_facts.h"

namespace lectern {
namespace {

constexpr uint8_t retraceBit = 0x01;

void writeCellDirectly(uint8_t character, uint8_t attribute) {
    ViewerFlags& state = flags();
    // Wait out a retrace already under way, then store at the start of the next one.
    while (readPort(state.crtStatusPort) & retraceBit) {
    }
    disableInterrupts();
    while (!(readPort(state.crtStatusPort) & retraceBit)) {
    }
    setFarWord(state.videoSegment, state.videoOffset, static_cast<uint16_t>(attribute << 8 | character));
    enableInterrupts();
}

ScrollRequest windowScroll(uint8_t lineCount) {
    return ScrollRequest{lineCount, image().textAttribute, firstWindowRow, 0, lastWindowRow, screenWidth - 1};
}

// Writes the decimal digits of value, least significant first, ending at column last of the footer.
void storeDigits(uint16_t value, uint8_t last, uint8_t count) {
    for (uint8_t column = last; count; --column, --count) {
        image().footerText[column] = static_cast<uint8_t>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    }
}

}  // namespace

void videoCall(VideoFunction function, uint8_t first, uint8_t second) {
    if (flags().directVideo == 1) {
        if (function == VideoFunction::setCursor)
            flags().videoOffset = static_cast<uint16_t>((first * screenWidth + second) * 2);
        else
            writeCellDirectly(first, second);
        return;
    }
    if (function == VideoFunction::setCursor)
        setCursor(first, second);
    else
        writeCharacter(first, second, 1);
}

void drawHeader() {
    videoCall(VideoFunction::setCursor, headerRow, 0);
    for (uint8_t column = 0; column < screenWidth; ++column) {
        videoCall(VideoFunction::writeCharacter, image().headerText[column], barAttribute);
        videoCall(VideoFunction::setCursor, headerRow, static_cast<uint8_t>(column + 1));
    }
}

void drawFooter() {
    // The hardware cursor is parked on the last window row, whatever the output path.
    setCursor(lastWindowRow, 0);
    for (uint8_t column = 0; column < screenWidth; ++column) {
        videoCall(VideoFunction::setCursor, footerRow, column);
        videoCall(VideoFunction::writeCharacter, image().footerText[column], barAttribute);
    }
}

void refreshStatus() {
    // The extended layout's footer has a fifth Row digit, one column left of the four.
    storeDigits(static_cast<uint16_t>(image().topLine + 1), footerRowDigitsEnd,
                documentInChunks() ? longRowDigitCount : standardRowDigitCount);
    storeDigits(static_cast<uint16_t>(image().columnOffset + 1), footerColumnDigitsEnd, 3);
    drawFooter();
}

void clearWindow() {
    scrollDown(windowScroll(0));
    drawHeader();
}

void scrollWindowUp() { scrollUp(windowScroll(1)); }
void scrollWindowDown() { scrollDown(windowScroll(1)); }

}  // namespace lectern
