// Documents for scenarios.

#include "support/documents.h"

namespace lectern::testing {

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
        for (const auto& [at, replacement] : replaced) {
            if (at == line)
                content = replacement;
        }
        text += content + "\n";
    }
    return text;
}

}  // namespace lectern::testing
