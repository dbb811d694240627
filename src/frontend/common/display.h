#pragma once
// What kind of display the emulated PC drives, for every face: a colour one, or a monochrome one
// (mode 7), whose attributes mean intensity, underline and reverse video and which is drawn in greys.

#include <cstdint>

namespace lectern::common {

enum class Display : uint8_t { colour, monochrome };

}  // namespace lectern::common
