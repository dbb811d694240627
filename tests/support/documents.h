#pragma once
// Documents for scenarios: numbered lines, filler lines with some lines replaced, and the one the
// front ends are driven through.

#include <string>
#include <utility>
#include <vector>

namespace lectern::testing {

// A document of `count` numbered lines, "Line 1" to "Line count", each ended by LF.
std::string numberedLines(int count);

// Lines to put in place of the filler: the line's index from 0, and its text.
using LineReplacements = std::vector<std::pair<int, std::string>>;

// A document of `count` lines "<filler> 0" to "<filler> count-1", each ended by LF, with the lines
// that `replaced` names replaced.
std::string documentWith(int count, const LineReplacements& replaced, const std::string& filler = "filler");

// The document the front ends' suites page, search and follow bookmarks in: 200 numbered lines,
// a line to search for (77) and bookmark 1 (on line 120).
std::string navigationDocument();

}  // namespace lectern::testing
