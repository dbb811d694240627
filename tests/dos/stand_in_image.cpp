// The stand-in image: what DOS needs to load the fixed part as the program's segment from 0100h,
// with the stack at the top of the same 64 KiB.

#include "stand_in_image.h"

#include <cstddef>

#include "image/layout.h"

namespace lectern::dosbox {
namespace {

constexpr std::size_t headerBytes = 0x40;
constexpr uint16_t headerParagraphs = headerBytes / 16;
constexpr uint16_t pspParagraphs = 0x10;
constexpr uint16_t segmentParagraphs = 0x1000;
constexpr std::size_t pageBytes = 512;

void putWord(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value) {
    bytes.at(offset) = static_cast<uint8_t>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// Every line ended by CR LF, LF-only ends included; a last line without an end gets one.
std::vector<uint8_t> withCrLfLines(const std::vector<uint8_t>& document) {
    std::vector<uint8_t> text;
    for (std::size_t index = 0; index < document.size(); ++index) {
        uint8_t byte = document[index];
        if (byte == '\r')
            continue;
        if (byte == '\n') {
            text.push_back('\r');
            text.push_back('\n');
            continue;
        }
        text.push_back(byte);
    }
    if (!text.empty() && text.back() != '\n') {
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

// Segment offsets where each line starts, and then the end of the text.
std::vector<uint16_t> lineTableOf(const std::vector<uint8_t>& text, uint16_t documentStart) {
    std::vector<uint16_t> entries = {documentStart};
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\n')
            entries.push_back(static_cast<uint16_t>(documentStart + index + 1));
    }
    return entries;
}

void putMzHeader(std::vector<uint8_t>& file) {
    std::size_t loadBytes = file.size() - headerBytes;
    auto loadParagraphs = static_cast<uint16_t>((loadBytes + 15) / 16);
    putWord(file, 0x00, 0x5A4D);                                             // "MZ"
    putWord(file, 0x02, static_cast<uint16_t>(file.size() % pageBytes));     // bytes in the last page
    putWord(file, 0x04, static_cast<uint16_t>((file.size() + pageBytes - 1) / pageBytes));  // pages
    putWord(file, 0x06, 0);                                                  // relocations
    putWord(file, 0x08, headerParagraphs);
    putWord(file, 0x0A, static_cast<uint16_t>(segmentParagraphs - pspParagraphs - loadParagraphs));  // minimum
    putWord(file, 0x0C, 0xFFFF);                                             // maximum allocation
    putWord(file, 0x0E, 0xFFF0);                                             // SS: the PSP's segment
    putWord(file, 0x10, 0xFFFE);                                             // SP
    putWord(file, 0x14, imageOrigin);                                        // IP
    putWord(file, 0x16, 0xFFF0);                                             // CS: the PSP's segment
    putWord(file, 0x18, headerBytes);                                        // relocation table
}

}  // namespace

std::optional<std::vector<uint8_t>> buildStandInImage(const std::vector<uint8_t>& fixedPart,
                                                      const std::vector<uint8_t>& document) {
    std::vector<uint8_t> text = withCrLfLines(document);
    std::size_t documentStart = imageOrigin + fixedPart.size();
    std::size_t tableOffset = documentStart + text.size();
    std::vector<uint16_t> lineTable = lineTableOf(text, static_cast<uint16_t>(documentStart));
    std::size_t imageEnd = tableOffset + 2 * lineTable.size();
    if (imageEnd > imageLimit || fixedPart.size() < imageDataEnd - imageOrigin)
        return std::nullopt;

    std::vector<uint8_t> file(headerBytes, 0);
    file.insert(file.end(), fixedPart.begin(), fixedPart.end());
    file.insert(file.end(), text.begin(), text.end());
    for (uint16_t entry : lineTable) {
        file.push_back(static_cast<uint8_t>(entry & 0xFF));
        file.push_back(static_cast<uint8_t>(entry >> 8));
    }

    // Record offsets are segment offsets; the file holds the segment from 0100h on after the header.
    auto fileOffset = [](uint16_t segmentOffset) { return headerBytes + segmentOffset - imageOrigin; };
    putWord(file, fileOffset(LECTERN_IMAGE_OFFSET(documentLength)), static_cast<uint16_t>(text.size()));
    putWord(file, fileOffset(LECTERN_IMAGE_OFFSET(lineCount)), static_cast<uint16_t>(lineTable.size()));
    putWord(file, fileOffset(LECTERN_IMAGE_OFFSET(lineTable)), static_cast<uint16_t>(tableOffset));
    putMzHeader(file);
    return file;
}

}  // namespace lectern::dosbox
