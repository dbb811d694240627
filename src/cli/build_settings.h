#pragma once
// What lectern build takes to make a document into an image, for the commands that build one in
// memory (lectern show): its option specs, the default title and the stored settings.

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "image/stored_settings.h"

namespace lectern::cli {

// Every option of lectern build, those that name its output file included.
const std::vector<OptionSpec>& buildOptionSpecs();
// DOC's file name without its extension, in upper case.
std::string defaultDocumentTitle(const std::string& documentPath);
// The stored settings that the options give (--colour, --direct-video and the rest).
Result<Nothing, Failure> parseStoredSettings(const ParsedArguments& parsed, StoredSettings& settings);

}  // namespace lectern::cli
