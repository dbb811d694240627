// Test programs, viewer executables and memory words for the x86 runner's tests.

#include "x86_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "image/builder.h"

namespace lectern::x86::testing {

std::vector<uint8_t> testProgram(const std::string& name) {
    std::string path = std::string(LECTERN_X86_PROGRAM_DIR) + "/" + name + ".exe";
    // Binary mode keeps the executable's bytes exact where text mode would translate line endings.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read the test program " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> viewerExecutable(const std::string& document, const std::string& title, VideoOutput output) {
    BuildOptions options;
    options.title = title;
    options.settings.directVideo = output == VideoOutput::direct;
    // The document goes in byte for byte, without a terminating null. A failed build becomes an
    // exception carrying the builder's fault text, so callers only ever receive a finished file.
    auto built = buildImage(std::vector<uint8_t>(document.begin(), document.end()), options);
    if (!built)
        throw std::runtime_error("cannot build the viewer: " + built.error().fault);
    return built.value().fileBytes;
}

uint16_t wordAt(pc::Machine& machine, uint16_t offset) {
    const auto& memory = machine.programMemory();
    // The cast wraps the second index to 16 bits: at offset 0xFFFF the high byte comes from offset
    // 0.
    return static_cast<uint16_t>(memory[offset] | memory[static_cast<uint16_t>(offset + 1)] << 8);
}

uint32_t longAt(pc::Machine& machine, uint16_t offset) {
    // The low word comes first, so bytes 78 56 34 12 give 0x5678 | 0x1234 << 16 = 0x12345678.
    // Widening before the shift keeps a high word of 0x8000 or more out of int's sign bit.
    return wordAt(machine, offset) | static_cast<uint32_t>(wordAt(machine, static_cast<uint16_t>(offset + 2))) << 16;
}

uint16_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    // Unlike the machine overload, an offset past the end throws std::out_of_range instead of
    // wrapping.
    return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

void setWordAt(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

uint16_t offsetOf(pc::Machine& machine, const std::string& text) {
    const auto& memory = machine.programMemory();
    // Matches raw bytes, case included; empty text matches at offset 0.
    auto found = std::search(memory.begin(), memory.end(), text.begin(), text.end());
    if (found == memory.end())
        throw std::runtime_error("no \"" + text + "\" in program memory");
    return static_cast<uint16_t>(found - memory.begin());
}

}  // namespace lectern::x86::testing
