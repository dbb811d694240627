#pragma once
// Plain text in an image: the viewer reads every tilde as the start of markup, so a text that holds
// no markup is stored with each tilde doubled (which the viewer shows as one tilde), and the faces of
// its overstruck characters as colour codes around them.

#include <cstdint>
#include <vector>

#include "text/overstrike.h"

namespace lectern {

// The colours of the three faces on the window's background.
struct FaceColours {
    uint8_t normal = 0;
    uint8_t bold = 0;
    uint8_t underline = 0;
};

// Bold is bright white (yellow where the text is white already), underlined text bright cyan (bright
// green where that is the text's own colour or the background's), both on the window's background,
// as a pager on a colour terminal shows them.
FaceColours faceColoursOn(uint8_t windowAttribute);

// The cells of one line as the image holds them: tildes doubled, and a colour code wherever the face
// changes, the last one back to the window's colour. Every byte added keeps the column of the
// character it belongs to.
std::vector<LineCell> plainTextCells(const std::vector<FacedCell>& line, const FaceColours& colours);

}  // namespace lectern
