#pragma once
// A document whose image holds the end-of-file byte 1Ah in its MZ header, for the tests of what
// build and lint say about it.

#include <cstdint>
#include <string>

#include "image/embedded_fixed_part.h"
#include "image/mz_header.h"

namespace lectern::testing {

// A document of short lines whose length puts 1Ah into the MZ header's e_cblp. Each line adds its
// characters, its CR LF and its LineTable entry to the file.
inline std::string documentWithEndOfFileInHeader() {
    const uint32_t withoutLines = mzHeaderSize + embeddedDocumentStart() - 0x100 + 2;
    for (uint32_t lines = 1;; ++lines) {
        uint32_t characters = (0x1A + 8 * mzPageSize - withoutLines - 4 * lines) % mzPageSize;
        if (characters > 80 * lines)
            continue;
        std::string document;
        for (uint32_t line = 0; line < lines; ++line)
            document += std::string(characters / lines + (line < characters % lines ? 1 : 0), 'x') + "\n";
        return document;
    }
}

}  // namespace lectern::testing
