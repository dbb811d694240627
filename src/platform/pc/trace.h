#pragma once
// The trace of the service calls a program makes: one readable line per call, with its arguments
// and its result. A run of identical lines is kept as one line with a repeat count (" x17"), so that
// busy polling stays short; two runs that make the same calls give the same trace.

#include <cstdint>
#include <string>
#include <vector>

namespace lectern::pc {

class Trace {
public:
    void record(const std::string& entry);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    // The lines, repeats folded in ("1A.00 ticks -> 00000003 x16").
    const std::vector<std::string>& lines() const { return lines_; }
    void clear();

private:
    std::vector<std::string> lines_;
    std::string lastEntry_;
    uint32_t repeats_ = 0;  // how many times lastEntry_ has been recorded in a row
    bool enabled_ = true;
};

// Formatting helpers for trace lines.
std::string hexByte(uint8_t value);    // "1F"
std::string hexWord(uint16_t value);   // "011B"
std::string hexLong(uint32_t value);   // "00000008"
// Bytes as a quoted text: printable ASCII as it is, quote and backslash escaped, others as \xHH.
std::string quoted(const std::vector<uint8_t>& bytes);
std::string quoted(const std::string& text);
// A short fingerprint of a block of bytes (32-bit FNV-1a), so a trace line can tell contents apart.
uint32_t fingerprint(const std::vector<uint8_t>& bytes);

}  // namespace lectern::pc
