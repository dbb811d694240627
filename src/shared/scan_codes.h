#pragma once
// The BIOS scan codes of the keys the core treats by themselves rather than through ScanCodeTable.

#include <stdint.h>

namespace lectern {

constexpr uint8_t firstFunctionKeyScanCode = 0x3B;  // F1
constexpr uint8_t lastFunctionKeyScanCode = 0x44;   // F10
constexpr uint8_t homeScanCode = 0x47;
constexpr uint8_t leftScanCode = 0x4B;
constexpr uint8_t rightScanCode = 0x4D;
constexpr uint8_t endScanCode = 0x4F;
constexpr uint8_t insertScanCode = 0x52;
constexpr uint8_t deleteScanCode = 0x53;

}  // namespace lectern
