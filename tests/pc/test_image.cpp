// Test executables from the built fixed part.

#include "test_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "image/layout.h"

namespace lectern::pc::testing {
namespace {

// Builds executables in memory for the loader and runner tests. viewerExecutable appends a
// document and its line table to the fixed part, enters their places in the record, and only then
// asks mzHeader for a header, since that needs the final size. Offsets in the record count from
// the program segment, so imageOrigin is added to a position in the image and taken off again to
// index it.
constexpr uint16_t headerSize = 0x40;

// Reads the file anew on each call. A missing file throws, so the test fails with the path instead
// of running an empty image.
std::vector<uint8_t> fixedPart() {
    std::ifstream file(LECTERN_FIXED_PART_PATH, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read the fixed part at " LECTERN_FIXED_PART_PATH);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

// Words are stored low byte first; at() throws when either byte lies outside the vector.
uint16_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

void setWordAt(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

std::vector<uint8_t> mzHeader(uint32_t loadModuleSize) {
    std::vector<uint8_t> header(headerSize, 0);
    uint32_t fileLength = headerSize + loadModuleSize;
    header[0] = 'M';
    header[1] = 'Z';
    // A remainder of 0 means that the last page is full. A module of 300h bytes makes a file of
    // 832: 320 bytes in the last of 2 pages.
    setWordAt(header, 0x02, static_cast<uint16_t>(fileLength % 512));
    setWordAt(header, 0x04, static_cast<uint16_t>((fileLength + 511) / 512));
    setWordAt(header, 0x08, headerSize / 16);
    // Module and extra memory together make 1000h paragraphs, or 64 KiB: for 300h bytes the
    // minimum is FD0h.
    setWordAt(header, 0x0A, static_cast<uint16_t>(0x1000 - (loadModuleSize + 15) / 16));
    setWordAt(header, 0x0C, 0xFFFF);
    // FFF0h is -10h in 16 bits, which leads from the load segment back to the PSP.
    setWordAt(header, 0x0E, 0xFFF0);
    setWordAt(header, 0x10, 0xFFFE);
    setWordAt(header, 0x14, 0x0100);
    setWordAt(header, 0x16, 0xFFF0);
    setWordAt(header, 0x18, headerSize);
    return header;
}

std::vector<uint8_t> viewerExecutable(const std::vector<std::string>& lines) {
    std::vector<uint8_t> image = fixedPart();
    auto documentStart = static_cast<uint16_t>(imageOrigin + image.size());
    // The table has one entry more than there are lines, the last being the document's end. Lines
    // of 26, 11 and 5 characters start at 0, 28 and 41, and the end is at 48.
    std::vector<uint16_t> lineTable{documentStart};
    for (const std::string& line : lines) {
        image.insert(image.end(), line.begin(), line.end());
        image.push_back('\r');
        image.push_back('\n');
        lineTable.push_back(static_cast<uint16_t>(imageOrigin + image.size()));
    }
    // Length and table offset must be taken before the table is appended, while the image still
    // ends with the document.
    auto documentLength = static_cast<uint16_t>(imageOrigin + image.size() - documentStart);
    auto lineTableOffset = static_cast<uint16_t>(imageOrigin + image.size());
    for (uint16_t entry : lineTable) {
        image.push_back(static_cast<uint8_t>(entry));
        image.push_back(static_cast<uint8_t>(entry >> 8));
    }
    setWordAt(image, LECTERN_IMAGE_OFFSET(documentLength) - imageOrigin, documentLength);
    setWordAt(image, LECTERN_IMAGE_OFFSET(lineCount) - imageOrigin, static_cast<uint16_t>(lineTable.size()));
    setWordAt(image, LECTERN_IMAGE_OFFSET(lineTable) - imageOrigin, lineTableOffset);

    std::vector<uint8_t> executable = mzHeader(static_cast<uint32_t>(image.size()));
    executable.insert(executable.end(), image.begin(), image.end());
    return executable;
}

}  // namespace lectern::pc::testing
