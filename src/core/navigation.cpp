// Viewport navigation: the eight keys that move the view without searching, and the one-line steps
// shared with auto-scroll and the embedded commands.

#include "core/navigation.h"

#include "console/screen.h"
#include "image/segment.h"
#include "render/renderer.h"
#include "shared/key_handlers.h"

namespace lectern {
namespace {

int16_t add(int16_t value, int16_t step) { return static_cast<int16_t>(value + step); }

Stage refreshUnlessRedirected(Stage stage) { return stage == Stage::goOn ? Stage::cycleRefresh : stage; }

}  // namespace

void clampTopLine() {
    ImageData& state = image();
    // Unsigned line numbers are never below 0: the steps back stop there themselves (pageUp).
    if (!documentInChunks() && state.topLine < 0) {
        state.topLine = 0;
        return;
    }
    if (documentShorterThanWindow()) {
        state.topLine = 0;
        return;
    }
    if (lineValue(state.topLine) > lineValue(lastPageTop()))
        state.topLine = lastPageTop();
}

Stage lineUp() {
    if (lineValue(image().topLine) <= 0)
        return Stage::goOn;
    --image().topLine;
    scrollWindowDown();
    return drawLineIntoRow(image().topLine, firstWindowRow);
}

Stage lineDown() {
    if (documentShorterThanWindow() || lineValue(image().topLine) >= lineValue(lastPageTop()))
        return Stage::goOn;
    ++image().topLine;
    scrollWindowUp();
    return drawLineIntoRow(add(image().topLine, windowRows - 1), lastWindowRow);
}

extern "C" {

Stage scrollLeft(uint8_t) {
    int16_t offset = add(image().columnOffset, -sidewaysStep);
    image().columnOffset = offset < 0 ? 0 : offset;
    return Stage::cycleRedraw;
}

Stage scrollRight(uint8_t) {
    int16_t offset = add(image().columnOffset, sidewaysStep);
    image().columnOffset = offset >= widestColumnOffset ? widestColumnOffset : offset;
    return Stage::cycleRedraw;
}

Stage goToTop(uint8_t) {
    image().columnOffset = 0;
    image().topLine = 0;
    return Stage::cycleRestart;
}

Stage goToEnd(uint8_t) {
    image().columnOffset = 0;
    image().topLine = lastPageTop();
    clampTopLine();
    return Stage::cycleRedraw;
}

Stage pageDown(uint8_t) {
    // An unsigned line number this close to the top of the word would wrap round to the start.
    if (documentInChunks() && lineValue(image().topLine) > 0xFFFF - pageStep)
        image().topLine = lastPageTop();
    else
        image().topLine = add(image().topLine, pageStep);
    clampTopLine();
    return Stage::cycleRedraw;
}

Stage pageUp(uint8_t) {
    if (image().topLine == 0)
        return Stage::cycleDispatch;
    // Unsigned, a step back past line 0 would wrap round to the end.
    if (documentInChunks() && lineValue(image().topLine) < pageStep)
        image().topLine = 0;
    else
        image().topLine = add(image().topLine, -pageStep);
    clampTopLine();
    return Stage::cycleRedraw;
}

Stage moveUp(uint8_t) {
    if (image().topLine == 0)
        return Stage::cycleDispatch;
    return refreshUnlessRedirected(lineUp());
}

Stage moveDown(uint8_t) { return refreshUnlessRedirected(lineDown()); }

}  // extern "C"

}  // namespace lectern
