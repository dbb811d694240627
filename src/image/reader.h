#pragma once
// Reading and validating a Lectern executable. An executable can come from anyone: every length,
// offset and LineTable entry is checked against the file before any of it is used, and a file that
// breaks a rule is refused with a message that says which.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "image/document_chunks.h"
#include "image/dos_code_page.h"
#include "image/layout.h"
#include "image/mz_header.h"

namespace lectern {

// A validated executable and what it holds.
struct ImageFile {
    std::vector<uint8_t> fileBytes;
    MzHeader header;
    ImageData record{};  // a copy of the record, as stored
    ImageLayout layout = ImageLayout::standard;
    uint16_t documentStart = 0;      // where this image's fixed part ends (the text or the chunk directory)
    ChunkDirectory directory{};      // the extended layout's, as stored
    std::vector<ChunkEntry> chunks;  // the extended layout's chunks, without the closing entry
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
    uint32_t imageEnd() const { return imageOrigin + imageLength(); }
    uint8_t imageByte(uint32_t offset) const { return fileBytes.at(static_cast<size_t>(offset) - imageToFileDistance); }
    uint16_t imageWord(uint32_t offset) const;
    uint16_t lineStart(uint16_t line) const;  // LineTable entry `line` of the standard layout
    // The image offset of line `line`'s first byte and of the byte past its CR LF, in either layout.
    std::pair<uint32_t, uint32_t> lineBounds(uint16_t line) const;

    std::vector<uint8_t> document() const;  // the text, byte for byte
    uint32_t documentLength() const;        // its bytes
    uint16_t textLines() const { return static_cast<uint16_t>(record.lineCount - 1); }
    std::vector<uint8_t> loadModule() const;  // the image from 0100h, as DOS loads it
    std::string title() const;                // headerText without the NULs around it
    // The code page the document is in; 437 for a byte that names none this build knows.
    DosCodePage codePage() const { return dosCodePageStored(record.codePage).value_or(DosCodePage::cp437); }
};

Result<ImageFile> readImage(std::vector<uint8_t> fileBytes);

// The largest file of the standard layout: the header and an image ending at FFF0h.
constexpr uint32_t largestStandardImageFile = mzHeaderSize + imageLimit - imageOrigin;
// The largest file that can be a Lectern executable: one of the extended layout whose program takes
// all the memory it may.
constexpr uint32_t largestImageFile = mzHeaderSize + largestProgramMemory - imageOrigin;

}  // namespace lectern
