#pragma once
// The trace of the service calls a program makes: one readable line per call, with its arguments
// and its result. A run of identical lines is kept as one line with a repeat count (" x17"), so that
// busy polling stays short; two runs that make the same calls give the same trace.
//
// The lines, numbers in hex unless said otherwise (rows, columns, counts and handles in decimal):
//   10.0F mode -> 03                  10.02 cursor 1,0              10.03 cursor -> 1,0
//   10.06 up 1 attr 1F 1,0-23,79      10.07 down 0 attr 17 24,0-24,79
//   10.09 char 41 attr 1F x1          10.0E tty 41
//   16.00 key -> 011B                 16.01 check -> 1F13 | none    (either: -> end of input)
//   1A.00 ticks -> 00000008           port 3DA -> 01
//   21.09 "\x07Wrong video mode..."   21.3C create "LPT1" -> 5      21.3D open "OUT.TXT" -> error 2
//   21.40 write 5 120 bytes 1A2B3C4D -> 120   (eight hex digits: the fingerprint of the bytes)
//   21.3E close 5 -> ok               21.4A resize 1000 0187 -> ok
//   21.4B exec "C:\\COMMAND.COM" tail "/C dir" env 0000 -> ran
//   21.4C exit 00                     20 exit                       fault: <reason>

#include <cstdint>
#include <string>
#include <vector>

#include "base/hex_text.h"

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

// Formatting helpers for trace lines; numbers are written with the bare hex of base/hex_text.h.
// Bytes as a quoted text: printable ASCII as it is, quote and backslash escaped, others as \xHH.
std::string quoted(const std::vector<uint8_t>& bytes);
std::string quoted(const std::string& text);
// A short fingerprint of a block of bytes (32-bit FNV-1a), so a trace line can tell contents apart.
uint32_t fingerprint(const std::vector<uint8_t>& bytes);

}  // namespace lectern::pc
