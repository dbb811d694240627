#pragma once
// The long names of the options of every command that writes a file: where it goes, and whether a
// file that is there already may be replaced.

#include "cli/arguments.h"

namespace lectern::cli::outputOption {

constexpr OptionName output{"output"};
constexpr OptionName force{"force"};

}  // namespace lectern::cli::outputOption

namespace lectern::cli {

// -o, --output FILE and --force, alike in every command that writes a file.
constexpr OptionDefinition outputFileOption = {outputOption::output, 'o', OptionValue::required};
constexpr OptionDefinition replaceOutputOption = {outputOption::force, 0, OptionValue::none};

}  // namespace lectern::cli
