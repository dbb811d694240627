#pragma once
// The long names of the options of every command that writes a file: where it goes, and whether a
// file that is there already may be replaced.

#include "cli/arguments.h"

namespace lectern::cli::outputOption {

constexpr OptionName output{"output"};
constexpr OptionName force{"force"};

}  // namespace lectern::cli::outputOption
