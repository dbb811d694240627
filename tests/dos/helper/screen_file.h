#pragma once
// The text screen saved to a file for the host to check. The file is 4004 bytes:
//   0     4000 bytes of video memory from offset 0 (character, attribute; 80 x 25 cells, or the
//         first 2000 bytes holding 40 x 25 cells in a 40-column mode)
//   4000  cursor row of page 0
//   4001  cursor column of page 0
//   4002  video mode, as INT 10h 0Fh reports it
//   4003  columns per row, as INT 10h 0Fh reports it
// tests/dos/dosbox_harness.cpp reads this layout.

#include <stdint.h>

namespace lectern::helper {

constexpr uint16_t savedScreenBytes = 4000;

bool saveScreen(const char* fileName);

}  // namespace lectern::helper
