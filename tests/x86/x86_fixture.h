#pragma once
// What the x86 runner's tests and benchmark share: the assembled test programs, real viewer
// executables built from a document, and words read out of a machine's program memory.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace lectern::x86::testing {

// One of the programs in tests/x86/programs, as the build assembled it.
std::vector<uint8_t> testProgram(const std::string& name);

enum class VideoOutput { bios, direct };

// A viewer executable for a document, built as `lectern build` builds one, with the stored output
// mode given.
std::vector<uint8_t> viewerExecutable(const std::string& document, const std::string& title,
                                      VideoOutput output = VideoOutput::bios);

// Little-endian values in the program's segment and in a file.
uint16_t wordAt(pc::Machine& machine, uint16_t offset);
uint32_t longAt(pc::Machine& machine, uint16_t offset);
uint16_t wordAt(const std::vector<uint8_t>& bytes, size_t offset);
void setWordAt(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);

// The offset of the first occurrence of text in the program's segment.
uint16_t offsetOf(pc::Machine& machine, const std::string& text);

}  // namespace lectern::x86::testing
