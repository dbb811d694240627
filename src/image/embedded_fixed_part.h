#pragma once
// The DOS fixed parts this build of lectern carries: the bytes from 0100h that every executable it
// writes starts with, and where a document starts behind them. The standard one takes a document
// that fits behind it in the program's segment; the one of the extended layout reads its text in
// chunks from the paragraphs after the segment (image/document_chunks.h).

#include <cstdint>
#include <vector>

#include "image/document_chunks.h"

namespace lectern {

const std::vector<uint8_t>& embeddedFixedPart(ImageLayout layout = ImageLayout::standard);

// The end of the embedded fixed part: where the builder puts the document (or, in the extended
// layout, its chunk directory).
uint16_t embeddedDocumentStart(ImageLayout layout = ImageLayout::standard);

// The room behind the standard fixed part for a document's text and its LineTable together.
uint32_t embeddedDocumentRoom();

// The room in a program of the extended layout for the text and its LineTables together, behind
// the fixed part and the chunk directory (whose chunk entries and paragraph padding take a little
// of it): the most text any document can have.
uint32_t largestDocumentRoom();

// The room the help and the manuals promise, text and two bytes a line: a round figure a little
// below largestDocumentRoom, so that it holds whatever the fixed part's size from one build to the
// next and whatever the chunks' padding.
constexpr uint32_t promisedDocumentRoom = 580000;

// The text colour the embedded fixed part stores: the window's colour unless a build sets another.
uint8_t embeddedTextAttribute();

}  // namespace lectern
