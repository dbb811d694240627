#pragma once
// Reading an executable named on the command line and validating it, for every command that
// takes one.

#include <string>

#include "cli/command.h"
#include "cli/files.h"
#include "image/reader.h"

namespace lectern::cli {

Result<ImageFile, Failure> readExecutable(const std::string& path);

// The same for a file read already, up to largestImageFile.
Result<ImageFile, Failure> executableOf(const std::string& path, InputFile input);

}  // namespace lectern::cli
