#pragma once
// The line renderer: document bytes to screen cells, with the inline markup acted on as it is read.

#include <stdint.h>

#include "shared/document.h"
#include "shared/stage.h"

namespace lectern {

// Draws the line at position into row drawRow; a redirection from a command in it comes back.
Stage renderLine(uint16_t& position);
// Draws line into window row by the row rule: blank past the document, skipped bytes raw.
Stage drawLineIntoRow(int16_t line, uint8_t row);
// Draws rows 1 to 23 from topLine into a window that clearWindow has just blanked.
Stage drawWindow();
// Sets textAttribute from two hex digits at position and passes them; anything else changes nothing.
bool parseColourCode(uint16_t& position);
// A document that begins with a colour code gets that colour back at every restart.
void applyLeadingColour();

}  // namespace lectern
