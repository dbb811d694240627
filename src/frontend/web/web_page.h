#pragma once
// A document as one self-contained web page: the page's template filled in with the image, the
// code page 437 font, the page's style and script and the engine, so that the file needs no server,
// no network and no file beside it.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/common/display.h"
#include "frontend/font/pc_font.h"
#include "image/reader.h"

namespace lectern::web {

// The page for an image whose fixed part is the one this build embeds (the engine is its twin).
std::string webPage(const ImageFile& image, const font::PcFont& font, common::Display display);

// Bytes in base64, as the page carries them.
std::string base64Of(const uint8_t* bytes, size_t size);

// Text for a JSON string in a page's script element: quotes, backslashes and control characters
// escaped, and "<" too, so that no "</script>" can end the element.
std::string jsonStringOf(const std::string& text);

}  // namespace lectern::web
