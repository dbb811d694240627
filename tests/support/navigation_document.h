#pragma once
// The document the front ends' suites page, search and follow bookmarks in.

#include <string>

namespace lectern::testing {

// 200 numbered lines, a line to search for (77) and bookmark 1 (on line 120).
inline std::string navigationDocument() {
    std::string text;
    for (int line = 1; line <= 200; ++line) {
        if (line == 77)
            text += "Line 77 holds the needle we search for\n";
        else if (line == 120)
            text += "~#1Bookmark one is on line 120\n";
        else
            text += "Line " + std::to_string(line) + " of the navigation document\n";
    }
    return text;
}

}  // namespace lectern::testing
