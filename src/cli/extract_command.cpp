// lectern extract: the document of an executable, byte for byte, as the viewer's T key writes it.

#include "cli/arguments.h"
#include "cli/executable.h"
#include "cli/files.h"
#include "text/code_page_437.h"
#include "image/reader.h"

namespace lectern::cli {
namespace {

const std::vector<OptionDefinition> extractOptions = {
    {"output", 'o', OptionValue::required},
    {"force", 0, OptionValue::none},
    {"utf-8", 0, OptionValue::none},
};

// The document as the PC shows it, in UTF-8: every byte its glyph, the line ends kept.
Result<std::vector<uint8_t>, Failure> inUtf8(const std::string& path, const std::vector<uint8_t>& document) {
    Result<CodePage437> codePage = CodePage437::open();
    if (!codePage)
        return badInput(path, codePage.error().fault);
    std::string text = codePage.value().utf8Of(document);
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

const CommandHelp extractCommandHelp = {
    "extract FILE [-o OUT] [--force] [--utf-8]",
    "write out the document of a Lectern executable",
    "Checks that FILE is a sound Lectern executable and writes its document text,\n"
    "byte for byte with its CR LF line ends, to OUT or to standard output.\n"
    "With --utf-8 each byte becomes the UTF-8 character of the glyph that the PC\n"
    "shows for it (box drawing, accents, and symbols such as arrows for the\n"
    "control bytes), so that 'lectern build' makes the same document of it again.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT    the file to write (default: standard output)\n"
    "  --force             replace OUT if it exists\n"
    "  --utf-8             write the text in UTF-8 instead of code page 437\n"
    "\n"
    "Example:\n"
    "  lectern extract MANUAL.EXE -o manual.txt --utf-8\n",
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

    std::vector<uint8_t> document = image.value().document();
    if (parsed.has("utf-8")) {
        Result<std::vector<uint8_t>, Failure> converted = inUtf8(path, document);
        if (!converted)
            return converted.error();
        document = std::move(converted.value());
    }
    if (!outputPath)
        return writeStandardOutput(document);
    Result<Nothing, Failure> output = checkOutputPath(*outputPath, {path}, replace);
    if (!output)
        return output.error();
    return writeOutputFile(*outputPath, document, replace);
}

}  // namespace lectern::cli
