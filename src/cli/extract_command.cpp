// lectern extract: the document of an executable, byte for byte, as the viewer's T key writes it.

#include <unistd.h>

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
    {"crlf", 0, OptionValue::none},
};

enum class LineEnds : bool { lineFeed, crLf };

// The document's CR LF line ends as a Linux text file has them.
std::vector<uint8_t> withLineFeeds(const std::vector<uint8_t>& document) {
    std::vector<uint8_t> text;
    text.reserve(document.size());
    for (size_t index = 0; index < document.size(); ++index)
        if (!(document[index] == '\r' && index + 1 < document.size() && document[index + 1] == '\n'))
            text.push_back(document[index]);
    return text;
}

// The document as the PC shows it, in UTF-8: every byte its glyph, the lines ended as asked.
Result<std::vector<uint8_t>, Failure> inUtf8(const std::string& path, const std::vector<uint8_t>& document,
                                             LineEnds lineEnds) {
    Result<CodePage437> codePage = CodePage437::open();
    if (!codePage)
        return badInput(path, codePage.error().fault);
    std::string text = codePage.value().utf8Of(lineEnds == LineEnds::crLf ? document : withLineFeeds(document));
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

const CommandHelp extractCommandHelp = {
    "extract FILE [-o OUT] [--force] [--utf-8 [--crlf]]",
    "write out the document of a Lectern executable",
    "Checks that FILE is a sound Lectern executable and writes its document text,\n"
    "byte for byte with its CR LF line ends, to OUT or to standard output.\n"
    "With --utf-8 each byte becomes the UTF-8 character of the glyph that the PC\n"
    "shows for it (box drawing, accents, and symbols such as arrows for the\n"
    "control bytes), with LF line ends as Linux text has them, so that 'lectern\n"
    "build' makes the same document of it again. When standard output is a\n"
    "terminal and no option is given, the text comes in UTF-8 too, since the\n"
    "terminal would garble code page 437.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT    the file to write (default: standard output)\n"
    "  --force             replace OUT if it exists\n"
    "  --utf-8             write the text in UTF-8 instead of code page 437\n"
    "  --crlf              with --utf-8, keep the CR LF line ends\n"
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

    // A terminal shows code page 437 bytes as noise: it gets UTF-8 unless an option says otherwise.
    bool toTerminal = !outputPath && isatty(STDOUT_FILENO) && !parsed.has("crlf");
    bool utf8 = parsed.has("utf-8") || toTerminal;
    if (parsed.has("crlf") && !utf8)
        return wrongUsage("option '--crlf' goes with --utf-8: without it the bytes are written as they are, CR LF "
                          "included");
    std::vector<uint8_t> document = image.value().document();
    if (utf8) {
        LineEnds lineEnds = parsed.has("crlf") ? LineEnds::crLf : LineEnds::lineFeed;
        Result<std::vector<uint8_t>, Failure> converted = inUtf8(path, document, lineEnds);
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
