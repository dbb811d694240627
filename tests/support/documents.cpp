// Documents for scenarios.

#include "support/documents.h"

namespace lectern::testing {

// Builds the text of test documents in memory, one LF-ended line at a time. Numbering starts at 1
// here and in navigationDocument but at 0 in documentWith; a count of 0 gives an empty text.
std::string numberedLines(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line)
        text += "Line " + std::to_string(line) + "\n";
    return text;
}

std::string documentWith(int count, const LineReplacements& replaced, const std::string& filler) {
    std::string text;
    for (int line = 0; line < count; ++line) {
        std::string content = filler + " " + std::to_string(line);
        // The search goes on after a match, so the last of several replacements for a line wins.
        // An index outside the document is ignored.
        for (const auto& [at, replacement] : replaced) {
            if (at == line)
                content = replacement;
        }
        text += content + "\n";
    }
    return text;
}

std::string navigationDocument() {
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
