#pragma once
// The viewer's own screen: the cell writer, the header and footer bars, the window clear and the
// one-row scrolls. Rows 0 and 24 are the bars, rows 1 to 23 the window.

#include <stdint.h>

#include "shared/view.h"

namespace lectern {

// The two video functions that direct output serves itself while directVideo is 1.
enum class VideoFunction : uint8_t { setCursor = 0x02, writeCharacter = 0x09 };

// The single entry for cell output: setCursor takes (row, column), writeCharacter (character,
// attribute) and writes one cell at the cursor, page 0.
void videoCall(VideoFunction function, uint8_t first, uint8_t second);

void drawHeader();
void drawFooter();
void refreshStatus();
void clearWindow();
void scrollWindowUp();
void scrollWindowDown();

}  // namespace lectern
