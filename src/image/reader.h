#pragma once
// Reading and validating a Lectern executable. An executable can come from anyone: every length,
// offset and LineTable entry is checked against the file before any of it is used, and a file that
// breaks a rule is refused with a message that says which.

#include <cstdint>
#include <string>
#include <vector>

#include "image/layout.h"
#include "image/mz_header.h"
#include "base/result.h"

namespace lectern {

// A validated executable and what it holds.
struct ImageFile {
    std::vector<uint8_t> fileBytes;
    MzHeader header;
    ImageData record{};           // a copy of the record, as stored
    uint16_t documentStart = 0;   // where this image's fixed part ends
    // The banner's first line as stored (any bytes, trailing blanks removed: quote it to show it),
    // and the version it names when it reads "Lectern 1.2.3 ...", otherwise empty.
    std::string toolLine;
    std::string version;
    // The fixed part is a Lectern one: the entry stub, the banner's end and the record's texts are
    // those of every Lectern image. Only such a file is read.
    bool isLectern = false;
    // The viewer code and the KeyHandlerTable are the very ones this build embeds, so the native
    // core can show the image; any other Lectern image runs its own code.
    bool matchesEmbeddedFixedPart = false;

    uint32_t imageLength() const { return static_cast<uint32_t>(fileBytes.size()) - mzHeaderSize; }
    uint16_t imageEnd() const { return static_cast<uint16_t>(imageOrigin + imageLength()); }
    uint8_t imageByte(uint16_t offset) const { return fileBytes.at(static_cast<size_t>(offset) - imageToFileDistance); }
    uint16_t imageWord(uint16_t offset) const;
    uint16_t lineStart(uint16_t line) const;  // LineTable entry `line`

    std::vector<uint8_t> document() const;  // the text, byte for byte
    std::vector<uint8_t> loadModule() const;  // the image from 0100h, as DOS loads it
    std::string title() const;  // headerText without the NULs around it
};

Result<ImageFile> readImage(std::vector<uint8_t> fileBytes);

// The largest file that can be a Lectern executable: the header and an image ending at FFF0h.
constexpr uint32_t largestImageFile = mzHeaderSize + imageLimit - imageOrigin;

}  // namespace lectern
