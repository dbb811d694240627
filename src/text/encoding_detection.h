#pragma once
// Telling what a document file that is not valid UTF-8 is written in. A byte order mark says it
// outright; otherwise code page 437 is checked by what its bytes would be (libuchardet has no model
// of it, and takes box drawing for Greek) before libuchardet's guess is taken, unless that guess is
// one of the multi-byte East Asian sets. A Western set is preferred to the guess wherever both read
// the file alike.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lectern {

enum class DetectedKind : uint8_t {
    ascii,         // no byte from 80h up: every reading agrees
    utf8,          // valid UTF-8 beyond ASCII
    utf16,         // a UTF-16 byte order mark
    codePage437,   // the PC's character set
    characterSet,  // the 8-bit set named, as iconv knows it
    unknown,       // the detector found nothing it knows
};

struct DetectedEncoding {
    DetectedKind kind = DetectedKind::ascii;
    std::string characterSet;  // for characterSet: "ISO-8859-1", "WINDOWS-1252", ...; "UTF-16" for utf16
};

DetectedEncoding detectEncoding(const std::vector<uint8_t>& file);

// The name people know a character set by, with the one iconv uses: "Latin-1 (ISO-8859-1)".
std::string characterSetTitle(const std::string& characterSet);

// The name to give --encoding for it: "latin1", "cp1252", or the iconv name itself.
std::string encodingOptionFor(const std::string& characterSet);

}  // namespace lectern
