#pragma once
// The image that lectern show and lectern snapshot run: FILE as a Lectern executable, or a text
// document built in memory exactly as lectern build would build it, with the same options; and the
// one FILE that show, snapshot, html, info and extract each take.

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "image/reader.h"

namespace lectern::cli {

// The options of lectern build that do not name an output file: those that apply to a document.
std::vector<OptionDefinition> documentOptionDefinitions();

// What a command that shows one FILE is given: its options and that FILE.
struct ViewerArguments {
    ParsedArguments parsed;
    std::string path;
};

// What the one FILE is called in the usage error for none or more than one.
enum class FileNoun : bool { file, executable };

// The arguments parsed by the options, with the one FILE; a usage error for none or more than one.
Result<ViewerArguments, Failure> parseViewerArguments(const std::vector<std::string>& arguments,
                                                      const std::vector<OptionDefinition>& options,
                                                      FileNoun noun = FileNoun::file);

// What is said about a text document before it is shown. Errors are always said, and stop it.
enum class DocumentMessages : uint8_t {
    reading,   // what reading the document found, as lectern build prints it
    every,     // that and what the lint finds, as lectern build prints them
    warnings,  // the warnings (what the reader will see otherwise than the text says), in one line
    errors,    // nothing else
};

// Reads FILE (parsed.positional[0]); document options given for an executable are a usage error.
Result<ImageFile, Failure> readViewerImage(const std::string& path, const ParsedArguments& parsed,
                                           DocumentMessages messages = DocumentMessages::reading);

}  // namespace lectern::cli
