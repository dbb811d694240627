#pragma once
// Checking a document against what the viewer does with its markup: every line, command and marker
// that will not look or act as its author most likely meant, said as what the reader will see and
// how to fix it. The rules are those of the viewer's renderer, commands and bookmark scan.

#include <optional>
#include <string>
#include <vector>

#include "text/diagnostic.h"
#include "text/prepared_document.h"

namespace lectern {

// The stored settings that depend on the document's markers and text.
struct LintSettings {
    std::optional<char> startBookmark;       // a jump to this bookmark after the first drawing
    std::optional<std::string> startSearch;  // a search after the first drawing, in code page 437
};

std::vector<Diagnostic> lintDocument(const PreparedDocument& document, const LintSettings& settings = {});

}  // namespace lectern
