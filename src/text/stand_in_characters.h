#pragma once
// Characters that code page 437 lacks but that people type all the time, mostly without knowing:
// the typographic quotes, dashes, ellipsis and spaces that word processors and web pages put in. Each
// has an obvious stand-in made of characters the PC has, so a document holding them is shown with
// the stand-in (and a note) instead of being refused.

#include <optional>
#include <string_view>

namespace lectern {

// The ASCII text that stands in for the character (empty for one that shows nothing, such as a
// zero-width space), or none when there is no obvious one.
std::optional<std::string_view> standInFor(char32_t codePoint);

}  // namespace lectern
