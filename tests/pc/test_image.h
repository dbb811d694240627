#pragma once
// Executables for the machine's tests, put together here from the DOS fixed part that the build
// made, so these tests depend on nothing but the fixed part's bytes and the record's layout.

#include <cstdint>
#include <string>
#include <vector>

namespace lectern::pc::testing {

// An MZ header of 64 bytes for a load module of the given size, made as every viewer image is: the
// image loads like a COM program (CS = SS = the PSP, IP 0100h, SP FFFEh) and owns its 64 KiB segment.
std::vector<uint8_t> mzHeader(uint32_t loadModuleSize);

// The fixed part followed by the lines (each ended by CR LF) and their LineTable, with the
// document's fields of the record filled in, behind an MZ header.
std::vector<uint8_t> viewerExecutable(const std::vector<std::string>& lines);

uint16_t wordAt(const std::vector<uint8_t>& bytes, size_t offset);
void setWordAt(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);

}  // namespace lectern::pc::testing
