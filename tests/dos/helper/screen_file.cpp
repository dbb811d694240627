// Saving the screen: video memory goes straight from its segment to the file, then the four bytes
// of state that the host needs to read it.

#include "screen_file.h"

#include <stdint.h>

#include "dos_calls.h"

namespace lectern::helper {
namespace {

constexpr uint8_t monochromeTextMode = 7;
constexpr uint8_t keepScreenBit = 0x80;
constexpr uint16_t colourVideoSegment = 0xB800;
constexpr uint16_t monochromeVideoSegment = 0xB000;

uint16_t programSegment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

}  // namespace

bool saveScreen(const char* fileName) {
    VideoState video = readVideoState();
    CursorPlace cursor = readCursor();
    uint16_t videoSegment =
        (video.mode & ~keepScreenBit) == monochromeTextMode ? monochromeVideoSegment : colourVideoSegment;
    uint8_t state[4] = {cursor.row, cursor.column, video.mode, video.columnCount};

    uint16_t handle = 0;
    if (!createFile(fileName, handle))
        return false;
    bool written =
        writeFile(handle, videoSegment, 0, savedScreenBytes) &&
        writeFile(handle, programSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(state)), sizeof state);
    bool closed = closeFile(handle);
    return written && closed;
}

}  // namespace lectern::helper
