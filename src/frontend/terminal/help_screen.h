#pragma once
// The help screen that the help key shows over the document: every key of the viewer, the pager's
// keys (saying whether --less-keys has them on), the keys that move the window onto a screen larger
// than the terminal, and what a document's markup can do to the keys. The keys are listed from
// tables of keys and what they do. It is drawn by the host, in the viewer's own colours, and no key
// reaches the viewer while it shows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/terminal/reader_keys.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

// A row of a key list: the keys, and what they do.
struct KeyHelp {
    const char* keys;
    const char* meaning;
};
const std::vector<KeyHelp>& viewerKeyHelp();
const std::vector<KeyHelp>& pagerKeyHelp();

// The help as the 80x25 cells of a text screen: character and attribute, as in video memory.
using ScreenCells = std::array<uint8_t, pc::screenCells * 2>;
ScreenCells helpScreenCells(LessKeys lessKeys);

// The same lines as plain text.
std::vector<std::string> helpLines(LessKeys lessKeys);

}  // namespace lectern::terminal
