#pragma once
// Text made for a printer, as man pages are: a character, a backspace and the same character again
// prints it twice in one place (bold), and an underscore, a backspace and a character underlines it.
// Each such run becomes the one character with its face; a backspace that makes neither is dropped.

#include <cstdint>
#include <optional>
#include <vector>

#include "text/tab_expansion.h"

namespace lectern {

enum class Face : uint8_t { normal, bold, underline };

struct FacedCell {
    LineCell cell;
    Face face = Face::normal;
};

struct OverstruckLine {
    std::vector<FacedCell> cells;
    size_t droppedBackspaces = 0;
    std::optional<uint32_t> firstDroppedColumn;  // in the file's line, counted from 1
};

// The cells of one line (before tabs are expanded, so that every character of the file is the run
// of cells that share its column) with their overstrikes folded into faces.
OverstruckLine foldOverstrikes(const std::vector<LineCell>& line);

}  // namespace lectern
