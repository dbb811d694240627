// The service-call trace and the formatting of its lines.

#include "platform/pc/trace.h"

#include <algorithm>

namespace lectern::pc {

void Trace::count(CallKind kind) {
    if (mode_ == TraceMode::off)
        return;
    ++counts_.calls;
    switch (kind) {
    case CallKind::keyboard:
        ++counts_.keyboardCalls;
        clearsWithoutKeyboard_ = 0;
        break;
    case CallKind::windowClear:
        ++counts_.windowClears;
        // The increment comes first, so the run includes this clear: three clears, a keyboard call
        // and two clears leave the maximum at 3.
        counts_.mostClearsWithoutKeyboard = std::max(counts_.mostClearsWithoutKeyboard, ++clearsWithoutKeyboard_);
        break;
    // These add to the total only and do not break a run of clears.
    case CallKind::scroll:
    case CallKind::other:
        break;
    }
}

void Trace::recordLine(const std::string& entry) {
    // The repeat count guards lines_.back(): after clear() an empty entry would equal lastEntry_
    // while lines_ is empty.
    if (repeats_ > 0 && entry == lastEntry_) {
        ++repeats_;
        // Built from lastEntry_, not from the stored line, so a third repeat reads " x3" rather
        // than " x2 x3".
        lines_.back() = lastEntry_ + " x" + std::to_string(repeats_);
        return;
    }
    lines_.push_back(entry);
    lastEntry_ = entry;
    repeats_ = 1;
}

void Trace::clear() {
    lines_.clear();
    lastEntry_.clear();
    repeats_ = 0;
    counts_ = CallCounts{};
    clearsWithoutKeyboard_ = 0;
}

std::string quoted(const std::vector<uint8_t>& bytes) {
    std::string text = "\"";
    for (uint8_t byte : bytes) {
        // Escaping the backslash keeps the four characters \x07 distinct from the single byte 07.
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            text += "\\x" + bareHexByte(byte);
        }
    }
    return text + "\"";
}

std::string quoted(const std::string& text) { return quoted(std::vector<uint8_t>(text.begin(), text.end())); }

uint32_t fingerprint(const std::vector<uint8_t>& bytes) {
    uint32_t hash = 2166136261u;
    for (uint8_t byte : bytes) {
        // FNV-1a mixes the byte in before multiplying; empty input returns the starting value.
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace lectern::pc
