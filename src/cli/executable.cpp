// A file larger than any image is refused before it is read to its end.

#include "cli/executable.h"

#include "cli/files.h"

namespace lectern::cli {

Result<ImageFile, Failure> executableOf(const std::string& path, InputFile input) {
    if (input.largerThanLimit)
        return badInput(path, "not a Lectern executable: the file is " +
                                  (input.size != 0 ? std::to_string(input.size) + " bytes" : "longer than that") +
                                  ", and an image is at most " + std::to_string(largestImageFile) + " bytes");
    return asBadInput(path, readImage(std::move(input.bytes)));
}

Result<ImageFile, Failure> readExecutable(const std::string& path) {
    return executableOf(path, TRY(readInputFile(path, largestImageFile)));
}

}  // namespace lectern::cli
