#pragma once
// What reading and checking a document finds to say about it: a note, a warning or an error, at a
// place in the document as its author wrote it or about the document as a whole. The CLI prints
// them as compilers do, "DOC:LINE:COL: warning: ...".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lectern {

// In the order of their weight: an error stops the build, a warning and a note do not.
enum class Severity : uint8_t { note, warning, error };

// A place in the document file: its line and the character in that line, both counted from 1. A
// character is what the author typed: one byte in code page 437, one UTF-8 sequence, one tab.
struct SourcePosition {
    uint32_t line = 0;
    uint32_t column = 0;
};

struct Diagnostic {
    Severity severity = Severity::warning;
    std::optional<SourcePosition> position;  // none: about the whole document
    std::string text;                        // what the reader will see, and how to fix it
};

inline bool holdsError(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& diagnostic : diagnostics)
        if (diagnostic.severity == Severity::error)
            return true;
    return false;
}

}  // namespace lectern
