#pragma once
// Reading an executable named on the command line and validating it, for every command that
// takes one.

#include <string>

#include "cli/command.h"
#include "image/reader.h"

namespace lectern::cli {

Result<ImageFile, Failure> readExecutable(const std::string& path);

}  // namespace lectern::cli
