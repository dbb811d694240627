#pragma once
// A minimal executable for the DOSBox tests while the real builder (lectern build) is not there
// yet: an MZ header, the fixed part, the document with CR LF lines, and its LineTable, with the
// record's document fields filled in. No title, notice or stored settings.

#include <cstdint>
#include <optional>
#include <vector>

namespace lectern::dosbox {

// The executable, or nothing when the document does not fit below FFF0h.
std::optional<std::vector<uint8_t>> buildStandInImage(const std::vector<uint8_t>& fixedPart,
                                                      const std::vector<uint8_t>& document);

}  // namespace lectern::dosbox
