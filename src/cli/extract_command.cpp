// lectern extract: the document of an executable, byte for byte, as the viewer's T key writes it.

#include <sys/stat.h>
#include <unistd.h>

#include "cli/arguments.h"
#include "cli/executable.h"
#include "cli/files.h"
#include "cli/output_options.h"
#include "cli/viewer_image.h"
#include "image/reader.h"
#include "text/pc_code_page.h"

namespace lectern::cli {
namespace {

namespace extractOption {
// Reads and validates an executable, settles from the options and the kind of standard output
// whether its document goes out as raw bytes or as UTF-8, and writes it. The conversion works on a
// copy in memory and finishes before any output is touched, so a failure up to then leaves no
// partial file. Each step hands its Failure straight back to the caller through TRY.
constexpr OptionName utf8{"utf-8"};
constexpr OptionName crLf{"crlf"};
constexpr OptionName exact{"exact"};
}  // namespace extractOption

const std::vector<OptionDefinition> extractOptions = {
    outputFileOption,
    replaceOutputOption,
    {extractOption::utf8, 0, OptionValue::none},
    {extractOption::crLf, 0, OptionValue::none},
    {extractOption::exact, 0, OptionValue::none},
};

enum class LineEnds : bool { lineFeed, crLf };

// The document's CR LF line ends as a Linux text file has them.
std::vector<uint8_t> withLineFeeds(const std::vector<uint8_t>& document) {
    std::vector<uint8_t> text;
    text.reserve(document.size());
    // Drops a CR only when an LF follows directly: "a\r\nb" becomes "a\nb", a lone CR stays, and
    // CR CR LF keeps its first CR. The length test guards the look ahead at the last byte.
    for (size_t index = 0; index < document.size(); ++index)
        if (!(document[index] == '\r' && index + 1 < document.size() && document[index + 1] == '\n'))
            text.push_back(document[index]);
    return text;
}

// The document as the PC shows it, in UTF-8: every byte its glyph, the lines ended as asked.
Result<std::vector<uint8_t>, Failure> inUtf8(const std::string& path, const std::vector<uint8_t>& document,
                                             DosCodePage page, LineEnds lineEnds) {
    const PcCodePage codePage = TRY(asBadInput(path, PcCodePage::open(page)));
    // Line ends are settled on the raw bytes, before they turn into glyphs, because withLineFeeds
    // looks for the byte values of CR and LF.
    std::string text = codePage.utf8Of(lineEnds == LineEnds::crLf ? document : withLineFeeds(document));
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Whether standard output is a regular file, where exact bytes are kept as they are; a terminal or a
// pipe (grep, less) takes text in the locale's UTF-8 and garbles code page 437.
bool standardOutputIsAFile() {
    struct stat status {};
    // If fstat fails, as on a closed descriptor, the answer is no. "> manual.txt" counts as a
    // file, while /dev/null is a device and does not.
    return fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// A const at namespace scope is local to its file by default; the extern declaration in
// cli/command.h is what lets other files refer to this one.
const CommandHelp extractCommandHelp = {
    "extract FILE [-o OUT] [--force] [--utf-8 [--crlf] | --exact]",
    "write out the document of a Lectern executable",
    "Checks that FILE is a sound Lectern executable and writes its document text\n"
    "to OUT or to standard output. To a file it is written byte for byte, with its\n"
    "CR LF line ends. Anything else (a terminal, or a pipe into grep or less) gets\n"
    "it in UTF-8 with LF line ends, as --utf-8 writes it, since the code page's\n"
    "bytes would show as noise there; --exact writes the bytes there too. With\n"
    "--utf-8 each byte becomes the UTF-8 character of the glyph that the PC shows\n"
    "for it in the executable's code page (box drawing, accents, and symbols such\n"
    "as arrows for the control bytes), with LF line ends as Linux text has them,\n"
    "so that 'lectern build' for the same code page makes the same document of it\n"
    "again.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT    the file to write (default: standard output)\n"
    "  --force             replace OUT if it exists\n"
    "  --utf-8             write the text in UTF-8 to a file too\n"
    "  --crlf              in UTF-8, keep the CR LF line ends\n"
    "  --exact             write the bytes as they are, whatever the output is\n"
    "\n"
    "Example:\n"
    "  lectern extract MANUAL.EXE -o manual.txt --utf-8\n",
};

CommandResult runExtractCommand(const std::vector<std::string>& arguments) {
    const ViewerArguments given = TRY(parseViewerArguments(arguments, extractOptions, FileNoun::executable));
    const ParsedArguments& parsed = given.parsed;
    const std::string& path = given.path;
    const std::optional<std::string> outputPath = parsed.value(outputOption::output);
    const Replace replace = parsed.has(outputOption::force) ? Replace::allowed : Replace::never;

    // Comes ahead of the option checks below, so a file that cannot be read is reported before
    // options that clash.
    const ImageFile image = TRY(readExecutable(path));

    // When --utf-8 and --crlf both accompany --exact, the message names --utf-8.
    if (parsed.has(extractOption::exact) && (parsed.has(extractOption::utf8) || parsed.has(extractOption::crLf)))
        return wrongUsage(std::string("option '--exact' writes the bytes as they are, which option '") +
                          (parsed.has(extractOption::utf8) ? "--utf-8" : "--crlf") + "' would change");
    const bool toAFile = outputPath || standardOutputIsAFile();
    // Without options, -o OUT or a redirect to a file gets raw bytes and a pipe gets UTF-8;
    // --utf-8 forces the text form and --exact prevents it.
    const bool utf8 = parsed.has(extractOption::utf8) || (!toAFile && !parsed.has(extractOption::exact));
    // Tests the outcome and not the --utf-8 option, so --crlf alone is accepted for a pipe, where
    // UTF-8 is chosen anyway, and refused with a file.
    if (parsed.has(extractOption::crLf) && !utf8)
        return wrongUsage(
            "option '--crlf' goes with --utf-8: without it the bytes are written to a file as they are, "
            "CR LF included");
    std::vector<uint8_t> document = image.document();
    if (utf8) {
        LineEnds lineEnds = parsed.has(extractOption::crLf) ? LineEnds::crLf : LineEnds::lineFeed;
        document = TRY(inUtf8(path, document, image.codePage(), lineEnds));
    }
    if (!outputPath)
        return writeStandardOutput(document);
    // Refuses to overwrite the executable itself, even with --force. The replace choice goes to
    // writeOutputFile as well, since a file may appear at the path after this check.
    TRY(checkOutputPath(*outputPath, {path}, replace));
    return writeOutputFile(*outputPath, document, replace);
}

}  // namespace lectern::cli
