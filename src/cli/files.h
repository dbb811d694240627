#pragma once
// Reading inputs and writing outputs for the commands. An output is written to a temporary file
// beside it and renamed into place, so a failed command never leaves a partial file behind.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/command.h"

namespace lectern::cli {

struct InputFile {
    std::vector<uint8_t> bytes;  // at most the limit asked for
    bool largerThanLimit = false;
    uint64_t size = 0;   // as the file system gives it; 0 for what is not a regular file
    bool piped = false;  // standard input, a pipe or a socket: what a program wrote, not a file
};

// The name that stands for standard input where a file is read.
constexpr char standardInputPath[] = "-";

// Reads a regular file (or anything else but a directory, "-" for standard input), stopping after
// `limit` bytes.
Result<InputFile, Failure> readInputFile(const std::string& path, size_t limit);

enum class Replace : bool { never, allowed };

// Checks that `path` can be the output: not a directory, not one of the inputs (by any other path
// either), and not an existing file unless replacing is allowed.
Result<Nothing, Failure> checkOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                                         Replace replace);

Result<Nothing, Failure> writeOutputFile(const std::string& path, const std::vector<uint8_t>& bytes, Replace replace);

Result<Nothing, Failure> writeStandardOutput(const std::vector<uint8_t>& bytes);

}  // namespace lectern::cli
