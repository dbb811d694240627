// Pixels to PNG through libpng, written to memory so that the caller places the file whole.

#include <png.h>

#include <csetjmp>

#include "frontend/snapshot/screen_picture.h"

namespace lectern::snapshot {
namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void noFlush(png_structp) {}

// libpng reports its errors by longjmp; nothing here owns more than the png and info structs,
// which png_destroy_write_struct frees on either path.
bool encode(const Pixels& pixels, std::vector<uint8_t>& bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, appendToVector, noFlush);
    png_set_IHDR(png, info, pixels.width, pixels.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < pixels.height; ++y)
        png_write_row(png, &pixels.rgb[static_cast<size_t>(y) * pixels.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Result<std::vector<uint8_t>> pngOf(const Pixels& pixels) {
    std::vector<uint8_t> bytes;
    if (!encode(pixels, bytes))
        return Error{"cannot be encoded as PNG"};
    return bytes;
}

}  // namespace lectern::snapshot
