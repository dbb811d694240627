#pragma once
// The extended layout, for a document larger than the room behind the fixed part in the program's
// own segment (or with more lines than the footer's four Row digits count). The record, the fixed
// part and the stack stay in the program's segment; the text follows in the paragraphs after it,
// which DOS loads with the program, cut at line ends into chunks that each fit in one segment.
//
//   0100h            the fixed part built for this layout (the same record at the same offsets)
//   documentStart    the ChunkDirectory: the five-digit go-to-line field, the memory the program
//                    needs with the message that says so, and the ChunkEntry table
//   next paragraph   chunk 0: its text from offset 0 of its own segment, then its LineTable
//   next paragraph   chunk 1, and so on; the last chunk's LineTable ends the image
//
// Each chunk's LineTable holds the offsets, in the chunk's segment, of its lines' first bytes and a
// last entry at the end of its text (where the table starts), so a line never spans two chunks and
// positions in the text stay 16-bit. The record's lineTable word is 0 in this layout (a standard
// image's LineTable always lies behind the record), documentLength is 0, and lineCount counts the
// entries of the whole document as in the standard layout: its lines plus one.

#include <stddef.h>
#include <stdint.h>

#include "image/layout.h"

namespace lectern {

// The two layouts of an image: the document in the program's segment, or in chunks after it.
enum class ImageLayout : uint8_t { standard, extended };

struct __attribute__((packed)) ChunkEntry {
    uint16_t segment;    // paragraphs from the program segment prefix to the chunk's text
    uint16_t firstLine;  // the document line of the chunk's first line
    uint16_t lineTable;  // offset of the chunk's LineTable in its segment: the length of its text
};
static_assert(sizeof(ChunkEntry) == 6, "a ChunkEntry is three words");

constexpr uint8_t longLineNumberFieldCapacity = 5;
constexpr uint8_t memoryMessageSize = 64;

struct __attribute__((packed)) ChunkDirectory {
    InputField<longLineNumberFieldCapacity> lineNumberField;  // go to line, five digits
    uint16_t programParagraphs;  // the program segment prefix and the whole image, in paragraphs
    // "$"-ended, printed when DOS gave the program less memory than programParagraphs.
    uint8_t memoryMessage[memoryMessageSize];
    uint16_t chunkCount;
    // chunkCount entries follow, then one more whose firstLine is the number of text lines.
};
static_assert(sizeof(ChunkDirectory) == 7 + 2 + memoryMessageSize + 2, "the directory's fields are packed");

// The PSP's word that DOS sets to the segment just past the program's memory block.
constexpr uint16_t pspMemoryEndSegment = 0x0002;

// The record's lineTable in an image of the extended layout.
constexpr uint16_t chunkedLineTableMark = 0;

// A chunk's text and LineTable stay clear of the segment's last paragraph, so no word read at an
// offset of the chunk wraps around its segment.
constexpr uint32_t largestChunk = 0xFFF0;

// What a program of the extended layout may take of conventional memory, its PSP included: what a
// DOS machine has free with a little of it resident, and no more than the emulated PC gives from
// the program's segment to A000h.
constexpr uint32_t largestProgramMemory = 0x90000;  // 576 KiB
constexpr uint16_t largestProgramParagraphs = largestProgramMemory / 16;

// The row number in the footer of an image of the extended layout has five digits, at 66..70, and
// "Row=" moves one column left to 62..65; the key list is laid out one character shorter.
constexpr uint8_t longRowDigitCount = 5;
constexpr uint8_t standardRowDigitCount = 4;

}  // namespace lectern
