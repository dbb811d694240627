// Start-up: check the video mode, pick the video memory and status port, enter the cycle.

#include <stddef.h>

#include "console/services.h"
#include "core/cycle.h"
#include "image/segment.h"
#include "shared/document.h"

namespace lectern {
namespace {

constexpr uint8_t monochromeTextMode = 7;

bool isColourTextMode(uint8_t mode) { return mode == 2 || mode == 3; }

// DOS loads the whole image or refuses to run it; should one give a program of the extended layout
// less than its image, it says how much it needs and ends rather than show what lies past its block.
void checkDocumentMemory() {
    if (!documentInChunks())
        return;
    uint16_t granted = static_cast<uint16_t>(imageWord(pspMemoryEndSegment) - programSegment());
    if (granted >= chunkDirectory().programParagraphs)
        return;
    writeString(static_cast<uint16_t>(documentStart() + offsetof(ChunkDirectory, memoryMessage)));
    exitProgram(1);
}

}  // namespace

extern "C" void startUp() {
    checkDocumentMemory();
    uint8_t mode = readVideoMode();
    // Mode 7 keeps the stored monochrome segment and port; every other mode gets the colour ones,
    // and only the two 80-column colour text modes go on from there.
    if (mode != monochromeTextMode) {
        flags().videoSegment = 0xB800;
        flags().crtStatusPort = 0x03DA;
        if (!isColourTextMode(mode)) {
            writeString(LECTERN_IMAGE_OFFSET(videoModeMessage));
            exitProgram(0);
        }
    }
    image().topLine = 0;
    runCycle(Stage::cycleRestart);
}

}  // namespace lectern
