#pragma once
// The BIOS and DOS services the helper uses, each one register set through the viewer's own door.

#include <stdint.h>

namespace lectern::helper {

struct VideoState {
    uint8_t mode;
    uint8_t columnCount;
};

struct CursorPlace {
    uint8_t row;
    uint8_t column;
};

void setVideoMode(uint8_t mode);      // INT 10h 00h
VideoState readVideoState();          // INT 10h 0Fh
CursorPlace readCursor();             // INT 10h 03h, page 0

// DOS file services: names and buffers are near offsets of the helper's segment, except that
// writeFile takes the buffer's segment, so video memory goes to a file without a copy.
bool createFile(const char* name, uint16_t& handle);                                      // 3Ch
bool writeFile(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t byteCount);   // 40h
bool closeFile(uint16_t handle);                                                           // 3Eh
void writeString(const char* textEndedByDollar);                                           // 09h

}  // namespace lectern::helper
