#pragma once
// The 64-byte DOS MZ header of a Lectern executable. Its values make DOS load the image like a COM
// program: CS = SS = the program segment prefix, IP = 0100h, SP = FFFEh, and the program owns the
// whole 64 KiB segment that begins at the prefix.

#include <array>
#include <cstdint>
#include <vector>

namespace lectern {

constexpr uint16_t mzHeaderSize = 0x40;        // a Lectern executable's header, relocation table included
constexpr uint16_t mzHeaderFieldsSize = 0x1C;  // the fields of any MZ header
constexpr uint16_t mzHeaderParagraphs = mzHeaderSize / 16;
constexpr uint16_t mzPageSize = 512;
constexpr uint16_t paragraphSize = 16;
constexpr uint16_t segmentParagraphs = 0x1000;  // 64 KiB

// Image offset X lies at file offset X - imageToFileDistance.
constexpr uint16_t imageToFileDistance = 0x0100 - mzHeaderSize;  // C0h

struct MzHeader {
    uint16_t signature = 0;                  // "MZ", read as a little-endian word
    uint16_t lastPageBytes = 0;              // e_cblp: bytes used in the last page, 512 (or 0) for a full one
    uint16_t pageCount = 0;                  // e_cp
    uint16_t relocationCount = 0;            // e_crlc
    uint16_t headerParagraphs = 0;           // e_cparhdr
    uint16_t minimumExtraParagraphs = 0;     // e_minalloc
    uint16_t maximumExtraParagraphs = 0;     // e_maxalloc
    uint16_t initialStackSegment = 0;        // e_ss, relative to the load segment
    uint16_t initialStackPointer = 0;        // e_sp
    uint16_t checksum = 0;                   // e_csum
    uint16_t initialInstructionPointer = 0;  // e_ip
    uint16_t initialCodeSegment = 0;         // e_cs, relative to the load segment
    uint16_t relocationTableOffset = 0;      // e_lfarlc
    uint16_t overlayNumber = 0;              // e_ovno
};

constexpr uint16_t mzSignature = 0x5A4D;  // "MZ"

// The header of a Lectern executable whose load module is imageLength bytes.
MzHeader lecternHeader(uint32_t imageLength);

// The header of an image of the extended layout: its load module covers the whole document, so it
// asks for no more than the rest of its segment, and DOS starts it on the record's own stack, since
// the top of its segment holds document text.
MzHeader lecternExtendedHeader(uint32_t imageLength);

// The file length that the page fields give.
uint32_t fileLengthFromPages(const MzHeader& header);

std::array<uint8_t, mzHeaderSize> encodeHeader(const MzHeader& header);

// Reads the fields from the first mzHeaderFieldsSize bytes; the caller makes sure there are that many.
MzHeader decodeHeader(const uint8_t* bytes);

// One row of the header's description: the field's file offset and the names it goes by.
struct MzHeaderField {
    uint8_t fileOffset;
    const char* shortName;
    const char* meaning;
    uint16_t MzHeader::*member;
};
extern const std::array<MzHeaderField, 14> mzHeaderFields;

}  // namespace lectern
