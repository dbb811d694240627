#pragma once
// The BIOS scan codes of the keys the viewer knows: those of ScanCodeTable (whose stored values
// platform/dos/image_record.S writes by these names) and those the core treats by themselves.

#include <stdint.h>

namespace lectern {

// X(name, scan code)
#define LECTERN_SCAN_CODES(X)                   \
    X(escapeScanCode, 0x01)                     \
    X(tScanCode, 0x14)                          \
    X(uScanCode, 0x16)                          \
    X(sScanCode, 0x1F)                          \
    X(fScanCode, 0x21)                          \
    X(cScanCode, 0x2E)                          \
    X(nScanCode, 0x31)                          \
    X(firstFunctionKeyScanCode, 0x3B) /* F1 */  \
    X(lastFunctionKeyScanCode, 0x44)  /* F10 */ \
    X(homeScanCode, 0x47)                       \
    X(upScanCode, 0x48)                         \
    X(pageUpScanCode, 0x49)                     \
    X(leftScanCode, 0x4B)                       \
    X(rightScanCode, 0x4D)                      \
    X(endScanCode, 0x4F)                        \
    X(downScanCode, 0x50)                       \
    X(pageDownScanCode, 0x51)                   \
    X(insertScanCode, 0x52)                     \
    X(deleteScanCode, 0x53)

#define LECTERN_SCAN_CODE_CONSTANT(name, code) constexpr uint8_t name = code;
LECTERN_SCAN_CODES(LECTERN_SCAN_CODE_CONSTANT)
#undef LECTERN_SCAN_CODE_CONSTANT

}  // namespace lectern
