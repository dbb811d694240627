#pragma once
// The help screen that ? and h show over the document: every key of the viewer, the keys the host
// adds, and what a document's markup can do to the keys. It is drawn by the host, in the viewer's
// own colours, and no key reaches the viewer while it shows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace lectern::terminal {

// The help as the 80x25 cells of a text screen: character and attribute, as in video memory.
using ScreenCells = std::array<uint8_t, pc::screenCells * 2>;
ScreenCells helpScreenCells();

// The same lines as plain text, for --help and the manual page to follow.
const std::vector<std::string>& helpLines();

}  // namespace lectern::terminal
