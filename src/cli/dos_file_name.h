#pragma once
// Whether DOS can start a program by its file name: a name of one to eight characters, a dot and
// the extension EXE or COM, in the characters that DOS names may hold.

#include <optional>
#include <string>

namespace lectern::cli {

// What keeps the reader from starting the program under DOS by this file name (the last part of a
// path), and a name that would do; none when DOS runs it as it is.
std::optional<std::string> dosProgramNameFault(const std::string& fileName);

}  // namespace lectern::cli
