#pragma once
// The BIOS and DOS services the helper uses, each one register set through its interrupt door.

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

struct FarAddress {
    uint16_t offset;
    uint16_t segment;
};

void setVideoMode(uint8_t mode);  // INT 10h 00h
VideoState readVideoState();      // INT 10h 0Fh
CursorPlace readCursor();         // INT 10h 03h, page 0

// DOS file services: names and buffers are near offsets of the helper's segment, except that
// writeFile takes the buffer's segment, so video memory goes to a file without a copy.
bool createFile(const char* name, uint16_t& handle);                                     // 3Ch
bool writeFile(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t byteCount);  // 40h
bool closeFile(uint16_t handle);                                                         // 3Eh
void writeString(const char* textEndedByDollar);                                         // 09h

// What a resident program needs from DOS.
FarAddress readInterruptVector(uint8_t number);                   // 35h
void setInterruptVector(uint8_t number, uint16_t handlerOffset);  // 25h, in the helper's segment
FarAddress inDosFlagAddress();                                    // 34h
uint8_t currentDrive();                                           // 19h, 0 = A:
// The current directory of the current drive, without drive or leading backslash, NUL-ended, into
// a buffer of 64 bytes.
bool readCurrentDirectory(char* buffer);  // 47h
void freeMemory(uint16_t segment);        // 49h
// Ends the program and keeps its first paragraphs, PSP included, in memory.
[[noreturn]] void keepResident(uint16_t paragraphs, uint8_t exitCode);  // 31h

}  // namespace lectern::helper
