// A file larger than any image is refused before it is read to its end.

#include "cli/executable.h"

#include "cli/files.h"

namespace lectern::cli {

Result<ImageFile, Failure> readExecutable(const std::string& path) {
    Result<InputFile, Failure> input = readInputFile(path, largestImageFile);
    if (!input)
        return input.error();
    if (input.value().largerThanLimit)
        return badInput(path, "not a Lectern executable: it is larger than any image can be (" +
                                  std::to_string(largestImageFile) + " bytes)");
    Result<ImageFile> image = readImage(std::move(input.value().bytes));
    if (!image)
        return badInput(path, image.error().fault);
    return std::move(image.value());
}

}  // namespace lectern::cli
