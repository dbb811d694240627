#pragma once
// Printing what building or checking a document found, as compilers print it:
//   DOC:LINE:COL: warning: text     about a place in a file that lectern reads
//   DOC: note: text                 about such a file as a whole
//   lectern: warning: OUT: text     about the executable that lectern writes
// All of it goes to stderr, sorted: the executable first, then each file by its lines.

#include <string>
#include <vector>

#include "text/diagnostic.h"

namespace lectern::cli {

struct Finding {
    std::string file;
    bool aboutOutput = false;
    Diagnostic diagnostic;
};

void printFindings(std::vector<Finding> findings);

bool holdsError(const std::vector<Finding>& findings);

// "1 error" or "3 errors".
std::string errorCountText(const std::vector<Finding>& findings);

}  // namespace lectern::cli
