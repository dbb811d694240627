// lectern extract: the document of an executable, byte for byte, as the viewer's T key writes it.

#include "cli/arguments.h"
#include "cli/executable.h"
#include "cli/files.h"
#include "image/reader.h"

namespace lectern::cli {
namespace {

const std::vector<OptionSpec> extractOptions = {
    {"output", 'o', OptionValue::required},
    {"force", 0, OptionValue::none},
};

}  // namespace

const CommandHelp extractCommandHelp = {
    "extract FILE [-o OUT] [--force]",
    "write out the document of a Lectern executable",
    "Checks that FILE is a sound Lectern executable and writes its document text,\n"
    "byte for byte with its CR LF line ends, to OUT or to standard output.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT    the file to write (default: standard output)\n"
    "  --force             replace OUT if it exists\n"
    "\n"
    "Example:\n"
    "  lectern extract MANUAL.EXE -o manual.txt\n",
};

CommandResult runExtractCommand(const std::vector<std::string>& arguments) {
    Result<ParsedArguments, Failure> parsing = parseArguments(arguments, extractOptions);
    if (!parsing)
        return parsing.error();
    const ParsedArguments& parsed = parsing.value();
    if (parsed.positional.size() != 1)
        return wrongUsage(parsed.positional.empty() ? "no executable given" : "give one executable");
    const std::string path = parsed.positional[0];
    const std::optional<std::string> outputPath = parsed.value("output");
    const Replace replace = parsed.has("force") ? Replace::allowed : Replace::never;

    Result<ImageFile, Failure> image = readExecutable(path);
    if (!image)
        return image.error();

    if (!outputPath)
        return writeStandardOutput(image.value().document());
    Result<Nothing, Failure> output = checkOutputPath(*outputPath, {path}, replace);
    if (!output)
        return output.error();
    return writeOutputFile(*outputPath, image.value().document(), replace);
}

}  // namespace lectern::cli
