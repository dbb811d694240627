#pragma once
// Small helpers for tests that look into built executables: building from a text, and reading bytes
// and words at image offsets of the file.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/builder.h"
#include "image/layout.h"
#include "image/mz_header.h"

namespace lectern::testing {

inline std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A refusal ends the test with the builder's message (GoogleTest reports the exception as the test's
// failure): every caller goes on to read the image's bytes, which an empty result would not have.
inline BuiltImage build(const std::string& document, const BuildOptions& options = {}) {
    Result<BuiltImage, BuildError> built = buildImage(bytesOf(document), options);
    if (built.isError())
        throw std::runtime_error("the builder refused the document: " + built.error().fault);
    return built.value();
}

inline uint8_t imageByteOf(const std::vector<uint8_t>& file, uint32_t imageOffset) {
    return file.at(imageOffset - imageToFileDistance);
}

inline uint16_t imageWordOf(const std::vector<uint8_t>& file, uint32_t imageOffset) {
    return static_cast<uint16_t>(imageByteOf(file, imageOffset) | imageByteOf(file, imageOffset + 1) << 8);
}

inline void setImageWordOf(std::vector<uint8_t>& file, uint32_t imageOffset, uint16_t value) {
    file.at(imageOffset - imageToFileDistance) = static_cast<uint8_t>(value);
    file.at(imageOffset + 1 - imageToFileDistance) = static_cast<uint8_t>(value >> 8);
}

inline std::string imageTextOf(const std::vector<uint8_t>& file, uint32_t imageOffset, size_t size) {
    auto start = file.begin() + (imageOffset - imageToFileDistance);
    return std::string(start, start + static_cast<std::ptrdiff_t>(size));
}

}  // namespace lectern::testing
