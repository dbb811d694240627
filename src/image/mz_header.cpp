// Filling in, encoding and decoding the MZ header.

#include "image/mz_header.h"

#include "image/layout.h"

namespace lectern {

// Builds the MZ header for an image of a given length and converts headers to and from their file
// bytes. Encoding and decoding both walk the table below through each row's member pointer, so a
// field's file offset is stated in one place. The extended header starts from the standard one and
// replaces two of its words, and fileLengthFromPages undoes the page arithmetic done when a header
// is built.
const std::array<MzHeaderField, 14> mzHeaderFields = {{
    // offset, usual name, meaning, field
    {0x00, "signature", "signature \"MZ\"", &MzHeader::signature},
    {0x02, "e_cblp", "bytes in the last page", &MzHeader::lastPageBytes},
    {0x04, "e_cp", "pages of 512 bytes", &MzHeader::pageCount},
    {0x06, "e_crlc", "relocations", &MzHeader::relocationCount},
    {0x08, "e_cparhdr", "header paragraphs", &MzHeader::headerParagraphs},
    {0x0A, "e_minalloc", "minimum extra paragraphs", &MzHeader::minimumExtraParagraphs},
    {0x0C, "e_maxalloc", "maximum extra paragraphs", &MzHeader::maximumExtraParagraphs},
    {0x0E, "e_ss", "initial SS, relative", &MzHeader::initialStackSegment},
    {0x10, "e_sp", "initial SP", &MzHeader::initialStackPointer},
    {0x12, "e_csum", "checksum", &MzHeader::checksum},
    {0x14, "e_ip", "initial IP", &MzHeader::initialInstructionPointer},
    {0x16, "e_cs", "initial CS, relative", &MzHeader::initialCodeSegment},
    {0x18, "e_lfarlc", "relocation table offset", &MzHeader::relocationTableOffset},
    {0x1A, "e_ovno", "overlay number", &MzHeader::overlayNumber},
}};
// A field added to the struct changes its size and stops the build here; without its row, encoding
// and decoding would both skip it.
static_assert(sizeof(MzHeader) == 14 * sizeof(uint16_t), "every header field has a row in the table");

MzHeader lecternHeader(uint32_t imageLength) {
    uint32_t fileLength = mzHeaderSize + imageLength;
    // A partial paragraph counts whole, so the image plus the minimum allocation is exactly 64 KiB.
    uint32_t imageParagraphs = (imageLength + paragraphSize - 1) / paragraphSize;

    MzHeader header;
    header.signature = mzSignature;
    // Rounded up: an image of 1000 bytes makes a file of 1064, so 3 pages with 40 bytes in the
    // last.
    header.pageCount = static_cast<uint16_t>((fileLength + mzPageSize - 1) / mzPageSize);
    // The bytes of the last page, so that (pages - 1) * 512 + e_cblp is the file's length: 512 for a
    // full last page, where DOS would also take 0.
    header.lastPageBytes = static_cast<uint16_t>(fileLength - (header.pageCount - 1u) * mzPageSize);
    header.relocationCount = 0;
    header.headerParagraphs = mzHeaderParagraphs;
    // Expects at most 64 KiB of image, or the subtraction would wrap. 1000 bytes are 63
    // paragraphs, which leaves FC1h.
    header.minimumExtraParagraphs = static_cast<uint16_t>(segmentParagraphs - imageParagraphs);
    header.maximumExtraParagraphs = 0xFFFF;
    // FFF0h relative to the load segment (the prefix + 10h) is the prefix itself.
    header.initialStackSegment = 0xFFF0;
    header.initialStackPointer = 0xFFFE;
    header.checksum = 0;
    header.initialInstructionPointer = 0x0100;
    header.initialCodeSegment = 0xFFF0;
    header.relocationTableOffset = mzHeaderSize;
    header.overlayNumber = 0;
    return header;
}

MzHeader lecternExtendedHeader(uint32_t imageLength) {
    MzHeader header = lecternHeader(imageLength);
    uint32_t imageParagraphs = (imageLength + paragraphSize - 1) / paragraphSize;
    // An image of 64 KiB or more already fills its segment, so it asks for 0 extra: 70000 bytes
    // are 4375 paragraphs, more than the 4096 of a segment.
    header.minimumExtraParagraphs =
        static_cast<uint16_t>(imageParagraphs < segmentParagraphs ? segmentParagraphs - imageParagraphs : 0);
    header.initialStackPointer = stackTop;
    return header;
}

uint32_t fileLengthFromPages(const MzHeader& header) {
    if (header.pageCount == 0)
        return 0;
    // e_cp 3 with e_cblp 40 gives 1536 - 512 + 40 = 1064.
    uint32_t fullPages = static_cast<uint32_t>(header.pageCount) * mzPageSize;
    if (header.lastPageBytes == 0)
        return fullPages;
    return fullPages - mzPageSize + header.lastPageBytes;
}

std::array<uint8_t, mzHeaderSize> encodeHeader(const MzHeader& header) {
    std::array<uint8_t, mzHeaderSize> bytes{};
    // Low byte first. The bytes from 1Ch to 3Fh have no row and stay zero.
    for (const MzHeaderField& field : mzHeaderFields) {
        uint16_t value = header.*field.member;
        bytes[field.fileOffset] = static_cast<uint8_t>(value);
        bytes[field.fileOffset + 1] = static_cast<uint8_t>(value >> 8);
    }
    return bytes;
}

MzHeader decodeHeader(const uint8_t* bytes) {
    MzHeader header;
    for (const MzHeaderField& field : mzHeaderFields)
        header.*field.member = static_cast<uint16_t>(bytes[field.fileOffset] | bytes[field.fileOffset + 1] << 8);
    return header;
}

}  // namespace lectern
