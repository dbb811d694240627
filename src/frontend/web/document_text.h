#pragma once
// The document as a reader sees it, line for line as the viewer numbers them: the markup that shows
// nothing left out, each byte as the Unicode character of its glyph in the image's code page. The
// page carries it once, as the copy a browser without JavaScript shows, and the page's script makes
// the browser's find search it; its summary is the page's description.

#include <string>

#include "image/reader.h"

namespace lectern::web {

// The text lines of the image (LineTable entries 0 to lineCount - 2), each ended by "\n", UTF-8.
std::string shownDocumentText(const ImageFile& image);

// The start of a text, blanks and box drawing run together into single spaces, cut at a word to at most `limit` bytes and an ellipsis
// (no UTF-8 character split), for a page's <meta name="description">.
std::string summaryOf(const std::string& text, size_t limit);

}  // namespace lectern::web
