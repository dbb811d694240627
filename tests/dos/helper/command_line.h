#pragma once
// The helper's command line: the words of the command tail in the PSP, and the hex numbers they
// hold.

#include <stdint.h>

namespace lectern::helper {

struct Word {
    const char* text;
    uint8_t length;
};

constexpr uint8_t maximumWordCount = 20;

struct CommandLine {
    Word words[maximumWordCount];
    uint8_t wordCount;
    bool tooManyWords;
};

// Splits the command tail at PSP:80h (its length byte, then the text) at spaces and tabs.
CommandLine readCommandLine();

// Whether a word is the given upper-case keyword, in any case.
bool isKeyword(const Word& word, const char* keyword);

// A hex number of minimumDigits to maximumDigits digits, in any case.
bool parseHex(const Word& word, uint8_t minimumDigits, uint8_t maximumDigits, uint16_t& value);

}  // namespace lectern::helper
