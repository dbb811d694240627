#pragma once
// The line of a file that a finding points at, as compilers quote it under their message: the line
// as a terminal shows it, and a caret under the character.
//      3 | the price: 5 €
//        |              ^

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/diagnostic.h"

namespace lectern::cli {

struct SourceQuote {
    uint32_t line = 0;
    std::string text;          // UTF-8, tabs as blanks to the next multiple of 8, no control characters; a
                               // line wider than 120 columns cut around the character, "..." at each cut
    uint32_t caretColumn = 0;  // the terminal column (from 0) of the character pointed at
};

enum class SourceEncoding : bool { codePage437, utf8 };

// The quote of the character at `position` in the file's bytes, or none when the file has no
// such line.
std::optional<SourceQuote> quoteSource(const std::vector<uint8_t>& file, SourceEncoding encoding,
                                       SourcePosition position);

}  // namespace lectern::cli
