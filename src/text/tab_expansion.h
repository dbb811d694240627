#pragma once
// Tabs expanded to blanks up to the next stop, counting columns as the viewer shows them: markup that
// draws nothing takes no column, so a tab after a colour code still reaches the stop the reader sees.

#include <cstdint>
#include <vector>

namespace lectern {

// A byte of one line, the column of the file's character that it comes from, and whether it is a
// tab or a backspace the author typed (the bytes 09h and 08h can also be the PC's symbols "○" and
// "◘" converted from UTF-8).
struct LineCell {
    uint8_t byte = 0;
    uint32_t sourceColumn = 0;
    bool typedTab = false;
    bool typedBackspace = false;
};

// Every typed tab becomes blanks up to the next multiple of tabWidth. A tab inside a command's
// argument counts from the argument's first character, where the header or footer bar shows it.
std::vector<LineCell> expandTabs(const std::vector<LineCell>& line, uint8_t tabWidth);

}  // namespace lectern
