#pragma once
// The writing system a character belongs to, as far as a message about text that a code page cannot
// hold needs it: a Russian text is "Cyrillic", a Japanese one "Chinese or Japanese" whether kana or
// kanji, so that a document in another language is summed up in a line or two.

#include <string>

namespace lectern {

// The name of the character's script, as a message says it: "Cyrillic", "Greek", "Latin"...
std::string scriptOf(char32_t codePoint);

}  // namespace lectern
