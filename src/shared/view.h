#pragma once
// The view over the document's lines: which lines there are to show, and the top line of the last
// page (the screen's rows are in shared/viewer_facts.h). The LineTable's last entry is the document's end, so the text lines are
// 0 to lineCount - 2.

#include <stdint.h>

#include "image/segment.h"
#include "shared/viewer_facts.h"

namespace lectern {

inline int16_t lineCount() { return static_cast<int16_t>(image().lineCount); }
inline int16_t lastTextLine() { return static_cast<int16_t>(lineCount() - 2); }
// The top line that puts the last text line in the bottom row.
inline int16_t lastPageTop() { return static_cast<int16_t>(lastTextLine() - (windowRows - 1)); }
// Fewer text lines than window rows: the view stays at the top.
inline bool documentShorterThanWindow() { return lineCount() <= windowRows; }

}  // namespace lectern
