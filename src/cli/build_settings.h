#pragma once
// What lectern build takes to make a document into an image, for the commands that build one in
// memory (lectern show) with the same options.

#include <vector>

#include "cli/arguments.h"

namespace lectern::cli {

// Every option of lectern build, those that name its output file included.
const std::vector<OptionDefinition>& buildOptionDefinitions();

}  // namespace lectern::cli
