#pragma once
// The view over the document's lines: which lines there are to show, and the top line of the last
// page (the screen's rows are in shared/viewer_facts.h). The LineTable's last entry is the document's end, so the text lines are
// 0 to lineCount - 2.

#include <stdint.h>

#include "image/segment.h"
#include "shared/viewer_facts.h"

namespace lectern {

// Line numbers are words. The standard layout compares them as signed numbers, as its fixed part
// always has; the extended layout, whose documents pass 32,767 lines, as unsigned ones. The two agree
// on every line of a document the standard layout can hold.
inline int32_t lineValue(int16_t line) {
    return documentInChunks() ? static_cast<int32_t>(static_cast<uint16_t>(line)) : static_cast<int32_t>(line);
}
// Whether `line` comes after `other`. (The standard layout's comparison is written as it always was:
// the fixed part is compiled to the very same code.)
inline bool lineAfter(int16_t line, int16_t other) {
    return documentInChunks() ? static_cast<uint16_t>(line) > static_cast<uint16_t>(other) : line > other;
}
inline bool lineBefore(int16_t line, int16_t other) {
    return documentInChunks() ? static_cast<uint16_t>(line) < static_cast<uint16_t>(other) : line < other;
}

inline int16_t lineCount() { return static_cast<int16_t>(image().lineCount); }
inline int16_t lastTextLine() { return static_cast<int16_t>(lineCount() - 2); }
// The top line that puts the last text line in the bottom row.
inline int16_t lastPageTop() { return static_cast<int16_t>(lastTextLine() - (windowRows - 1)); }
// Fewer text lines than window rows: the view stays at the top.
inline bool documentShorterThanWindow() { return lineValue(lineCount()) <= windowRows; }

}  // namespace lectern
