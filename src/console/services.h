#pragma once
// The BIOS and DOS services the viewer uses, declared once. platform/dos implements them with
// interrupts; platform/native implements them on the emulated PC. All screen services work on page 0.

#include <stdint.h>

namespace lectern {

struct Keystroke {
    uint8_t character;
    uint8_t scanCode;
};

struct CursorPosition {
    uint8_t row;
    uint8_t column;
};

// The rectangle and fill of a window scroll, as INT 10h functions 06h and 07h take them.
struct ScrollRequest {
    uint8_t lineCount;  // 0 blanks the whole rectangle
    uint8_t attribute;
    uint8_t topRow;
    uint8_t leftColumn;
    uint8_t bottomRow;
    uint8_t rightColumn;
};

// BIOS video, INT 10h.
uint8_t readVideoMode();                                                    // 0Fh
void setCursor(uint8_t row, uint8_t column);                                // 02h
CursorPosition readCursor();                                                // 03h
void scrollUp(const ScrollRequest& request);                                // 06h
void scrollDown(const ScrollRequest& request);                              // 07h
void writeCharacter(uint8_t character, uint8_t attribute, uint16_t count);  // 09h
void teletype(uint8_t character);                                           // 0Eh

// BIOS keyboard, INT 16h, and time of day, INT 1Ah.
Keystroke readKey();                // 00h: waits for a keystroke and takes it
bool checkKey(Keystroke& waiting);  // 01h: whether one is waiting, without taking it
uint32_t readTickCount();           // 00h: ticks since midnight

// The CRT status port and the interrupt flag, for direct video output.
uint8_t readPort(uint16_t port);
void disableInterrupts();
void enableInterrupts();

// DOS, INT 21h. Offsets are in the program's own segment.
void writeString(uint16_t textOffset);                                       // 09h: text ended by "$"
bool createFile(uint16_t nameOffset, uint16_t& handle);                      // 3Ch, attributes 0
bool openFile(uint16_t nameOffset, uint16_t& handle);                        // 3Dh, access mode 02h
void writeFile(uint16_t handle, uint16_t bufferOffset, uint16_t byteCount);  // 40h
void writeFileFrom(uint16_t handle, uint16_t segment, uint16_t bufferOffset, uint16_t byteCount);  // 40h, DS = segment
void closeFile(uint16_t handle);                                                                   // 3Eh
void resizeMemory(uint16_t paragraphs);  // 4Ah, the block at the PSP
// 4Bh 00h: runs the program whose NUL-ended path is at pathSegment:pathOffset with the
// ExecParameterBlock of the image. SS and SP are kept in the image across the call.
void executeProgram(uint16_t pathSegment, uint16_t pathOffset);
[[noreturn]] void exitProgram(uint8_t code);  // 4Ch

}  // namespace lectern
