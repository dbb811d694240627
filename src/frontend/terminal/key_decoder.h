#pragma once
// Turns the bytes a terminal sends into keys: UTF-8 characters, control codes, the escape sequences
// of the cursor, editing, function and keypad keys (xterm, VT220, rxvt and Linux console forms, with
// xterm's modifier parameter), and Esc followed by a key as that key with Alt. A lone Esc cannot be
// told from the start of a sequence until no more bytes come: the caller waits escapeDelay and then
// asks for the bytes held back to be taken as they stand.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/common/terminal_key.h"

namespace lectern::terminal {

using common::Modifiers;
using common::NamedKey;
using common::namedKeyCount;
using common::TerminalKey;

// How long an Esc waits for the rest of a sequence: terminals send a sequence in one write, and a
// person cannot type Esc and the next key this close together.
constexpr std::chrono::milliseconds escapeDelay{25};

class KeyDecoder {
public:
    // A sequence the terminal's description names for a key, tried before the built-in forms.
    void addSequence(const std::string& bytes, TerminalKey key);

    // Takes bytes as they arrive and returns the keys they complete. An unfinished sequence or
    // character is held back for the next call.
    std::vector<TerminalKey> decode(const uint8_t* bytes, size_t count);
    // Whether bytes are held back.
    bool holdsBytes() const { return !pending_.empty(); }
    // No more bytes came: the held-back bytes are keys as they stand (a lone Esc is Esc, Esc and "["
    // are Alt+[ ); an unfinished character is dropped.
    std::vector<TerminalKey> finish();

private:
    struct Step {
        enum class Kind { key, skip, needMore } kind = Kind::skip;
        size_t length = 0;  // the bytes used, for key and skip
        TerminalKey key;
    };
    std::vector<TerminalKey> run(bool atEnd);
    Step decodeAt(size_t start, bool atEnd) const;
    Step decodeEscape(size_t start, bool atEnd) const;
    Step decodeSs3(size_t start) const;
    Step decodeCsi(size_t start) const;
    Step decodeEscapeEscape(size_t start, bool atEnd) const;
    static Step loneEscape() { return Step{Step::Kind::key, 1, TerminalKey::ofCharacter(0x1B)}; }
    static Step needMore() { return Step{Step::Kind::needMore, 0, {}}; }
    Step decodeCharacter(size_t start, bool atEnd) const;
    Step decodeKnownSequence(size_t start, bool atEnd) const;

    struct Sequence {
        std::string bytes;
        TerminalKey key;
    };
    std::vector<Sequence> sequences_;
    std::string pending_;
};

}  // namespace lectern::terminal
