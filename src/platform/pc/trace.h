#pragma once
// The trace of the service calls a program makes: one readable line per call, with its arguments
// and its result. A run of identical lines is kept as one line with a repeat count (" x17"), so that
// busy polling stays short; two runs that make the same calls give the same trace.
//
// Making the lines costs far more than serving the calls, so a trace can keep counts alone: runs
// made by the thousand (the fuzz targets) look only at how many calls of which kind came when.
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

enum class TraceMode {
    lines,   // the counts and a line per call
    counts,  // the counts alone
    off,     // nothing
};

// The kinds of call the counts tell apart. A window clear is a scroll with a line count of 0, which
// blanks its whole rectangle: each drawing pass of the window starts with one. A scroll moves lines
// (a one-line move of the view makes one).
enum class CallKind { keyboard, windowClear, scroll, other };

struct CallCounts {
    uint64_t calls = 0;
    uint64_t keyboardCalls = 0;  // 16h 00h and 01h
    uint64_t windowClears = 0;
    // The most window clears between two keyboard calls (or before the first, or after the last).
    uint64_t mostClearsWithoutKeyboard = 0;
};

class Trace {
public:
    void setMode(TraceMode mode) { mode_ = mode; }
    TraceMode mode() const { return mode_; }
    void count(CallKind kind);
    // makeLine is called only when the trace keeps lines, so the counting modes build no text.
    template <typename MakeLine>
    void record(MakeLine makeLine) {
        if (mode_ == TraceMode::lines)
            recordLine(makeLine());
    }
    // The lines, repeats folded in ("1A.00 ticks -> 00000003 x16").
    const std::vector<std::string>& lines() const { return lines_; }
    const CallCounts& counts() const { return counts_; }
    void clear();

private:
    void recordLine(const std::string& entry);

    std::vector<std::string> lines_;
    std::string lastEntry_;
    uint32_t repeats_ = 0;  // how many times lastEntry_ has been recorded in a row
    CallCounts counts_;
    uint64_t clearsWithoutKeyboard_ = 0;
    TraceMode mode_ = TraceMode::lines;
};

// Formatting helpers for trace lines; numbers are written with the bare hex of base/hex_text.h.
// Bytes as a quoted text: printable ASCII as it is, quote and backslash escaped, others as \xHH.
std::string quoted(const std::vector<uint8_t>& bytes);
std::string quoted(const std::string& text);
// A short fingerprint of a block of bytes (32-bit FNV-1a), so a trace line can tell contents apart.
uint32_t fingerprint(const std::vector<uint8_t>& bytes);

}  // namespace lectern::pc
