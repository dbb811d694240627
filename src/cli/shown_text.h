#pragma once
// Texts from outside (file names, names stored in an image) as the commands print them: a terminal
// must never get a control byte from one, which could move the cursor, retitle the window or worse.
// A text of printable characters is printed as it stands; any other in the quoted form the reader's
// outcome lines use, with each such byte written as \xHH.

#include <string>

namespace lectern::cli {

std::string shownText(const std::string& text);

}  // namespace lectern::cli
