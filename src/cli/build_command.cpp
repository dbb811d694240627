// lectern build: a document in, an executable that shows it out.

#include <cctype>

#include "cli/arguments.h"
#include "cli/build_settings.h"
#include "cli/files.h"
#include "image/builder.h"
#include "image/embedded_fixed_part.h"

namespace lectern::cli {
namespace {

const std::vector<OptionSpec> buildOptions = {
    {"output", 'o', OptionValue::required},
    {"title", 0, OptionValue::required},
    {"notice", 0, OptionValue::required},
    {"force", 0, OptionValue::none},
    {"colour", 0, OptionValue::required},
    {"direct-video", 0, OptionValue::none},
    {"restrict-keys", 0, OptionValue::none},
    {"auto-scroll", 0, OptionValue::required},
    {"bookmark", 0, OptionValue::required},
    {"search", 0, OptionValue::required},
    {"column", 0, OptionValue::required},
    {"save-as", 0, OptionValue::required},
    {"footer", 0, OptionValue::required},
    {"insert-mode", 0, OptionValue::none},
};

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the extension starts in a path, or its end when the file name has none.
size_t extensionStart(const std::string& path) {
    size_t nameStart = path.size() - fileNameOf(path).size();
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= nameStart)
        return path.size();
    return dot;
}

// The input's path with its extension replaced by ".EXE", beside the input.
std::string defaultOutputPath(const std::string& documentPath) {
    return documentPath.substr(0, extensionStart(documentPath)) + ".EXE";
}

// The input's file name without its extension, in upper case.
std::string defaultTitle(const std::string& documentPath) {
    std::string name = fileNameOf(documentPath.substr(0, extensionStart(documentPath)));
    for (char& character : name)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return name;
}

int hexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

Result<Nothing, Failure> parseSettings(const ParsedArguments& parsed, StoredSettings& settings) {
    if (auto colour = parsed.value("colour")) {
        if (colour->size() != 2 || hexDigitValue((*colour)[0]) < 0 || hexDigitValue((*colour)[1]) < 0)
            return wrongUsage("option '--colour' takes two hex digits, background then foreground, such as 1F");
        settings.textAttribute = static_cast<uint8_t>(hexDigitValue((*colour)[0]) << 4 | hexDigitValue((*colour)[1]));
    }
    settings.directVideo = parsed.has("direct-video");
    settings.keysRestricted = parsed.has("restrict-keys");
    if (auto direction = parsed.value("auto-scroll")) {
        if (*direction == "forward")
            settings.autoScroll = AutoScroll::forward;
        else if (*direction == "backward")
            settings.autoScroll = AutoScroll::backward;
        else
            return wrongUsage("option '--auto-scroll' takes 'forward' or 'backward'");
    }
    if (auto bookmark = parsed.value("bookmark")) {
        if (bookmark->size() != 1 || !std::isdigit(static_cast<unsigned char>((*bookmark)[0])))
            return wrongUsage("option '--bookmark' takes one digit, 0 to 9");
        settings.bookmark = (*bookmark)[0];
    }
    if (auto search = parsed.value("search"))
        settings.searchText = *search;
    if (auto column = parsed.value("column")) {
        bool digitsOnly = !column->empty() && column->size() <= 4;
        for (char character : *column)
            digitsOnly = digitsOnly && std::isdigit(static_cast<unsigned char>(character));
        if (!digitsOnly || std::stoi(*column) > largestColumnOffset)
            return wrongUsage("option '--column' takes a number from 0 to " + std::to_string(largestColumnOffset));
        settings.columnOffset = static_cast<int16_t>(std::stoi(*column));
    }
    if (auto name = parsed.value("save-as"))
        settings.saveAsName = *name;
    if (auto footer = parsed.value("footer"))
        settings.footerKeyList = *footer;
    settings.insertMode = parsed.has("insert-mode");
    return Nothing{};
}

std::string tooLargeFault(uint64_t fileSize) {
    return "the document is too large: the file is " + std::to_string(fileSize) +
           " bytes, and its text and LineTable must fit in " + std::to_string(embeddedDocumentRoom()) +
           " bytes behind the viewer (the image must end by FFF0h)";
}

}  // namespace

// lectern show builds documents in memory with the same options.
const std::vector<OptionSpec>& buildOptionSpecs() { return buildOptions; }
std::string defaultDocumentTitle(const std::string& documentPath) { return defaultTitle(documentPath); }
Result<Nothing, Failure> parseStoredSettings(const ParsedArguments& parsed, StoredSettings& settings) {
    return parseSettings(parsed, settings);
}

const CommandHelp buildCommandHelp = {
    "build DOC [-o OUT] [--title TEXT] [--notice FILE] [--force] [SETTINGS]",
    "make a DOS executable that shows the document DOC",
    "Makes a DOS executable (MZ) that shows the text document DOC full-screen in\n"
    "80x25 text mode. Every line of the document ends with CR LF in the executable:\n"
    "LF and lone CR line ends become CR LF, a last line without a line end gets one,\n"
    "and one end-of-file byte (1Ah) at the very end is dropped.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT    the executable to write (default: DOC's name with .EXE)\n"
    "  --title TEXT        the title in the header bar, at most 80 characters\n"
    "                      (default: DOC's name without its extension, upper case)\n"
    "  --notice FILE       the first five lines of FILE become the notice that\n"
    "                      listing the executable as text shows\n"
    "  --force             replace OUT if it exists\n"
    "\n"
    "Settings, stored in the executable as the viewer's start values:\n"
    "  --colour HH         text colour: background and foreground hex digits\n"
    "  --direct-video      write straight into video memory from the start\n"
    "  --restrict-keys     take only F1 to F10 and Esc\n"
    "  --auto-scroll forward|backward\n"
    "                      start scrolling by itself\n"
    "  --bookmark D        jump to bookmark D (0 to 9) after the first drawing\n"
    "  --search TEXT       search for TEXT after the first drawing\n"
    "  --column N          start scrolled sideways by N columns (0 to 1020)\n"
    "  --save-as NAME      the file name the write prompt offers first\n"
    "  --footer TEXT       the footer's key list, at most 63 characters\n"
    "  --insert-mode       prompts start in insert mode\n"
    "\n"
    "Example:\n"
    "  lectern build manual.txt -o MANUAL.EXE --title \"Lectern user manual\"\n",
};

CommandResult runBuildCommand(const std::vector<std::string>& arguments) {
    Result<ParsedArguments, Failure> parsing = parseArguments(arguments, buildOptions);
    if (!parsing)
        return parsing.error();
    const ParsedArguments& parsed = parsing.value();
    if (parsed.positional.size() != 1)
        return wrongUsage(parsed.positional.empty() ? "no document given" : "give one document");
    const std::string documentPath = parsed.positional[0];
    const std::string outputPath = parsed.value("output").value_or(defaultOutputPath(documentPath));
    const Replace replace = parsed.has("force") ? Replace::allowed : Replace::never;

    BuildOptions options;
    options.title = parsed.value("title").value_or(defaultTitle(documentPath));
    Result<Nothing, Failure> settings = parseSettings(parsed, options.settings);
    if (!settings)
        return settings.error();

    // Normalising can shrink a document by one byte (its end-of-file byte) and its LineTable takes at
    // least two: a file larger than the room plus one cannot fit, and need not be read to the end.
    Result<InputFile, Failure> document = readInputFile(documentPath, embeddedDocumentRoom() + 1);
    if (!document)
        return document.error();
    if (document.value().largerThanLimit)
        return badInput(documentPath, tooLargeFault(document.value().size));

    std::vector<std::string> inputs = {documentPath};
    std::optional<std::string> noticePath = parsed.value("notice");
    if (noticePath) {
        // Only five short lines are used; a notice file need not be read beyond a few kilobytes.
        Result<InputFile, Failure> notice = readInputFile(*noticePath, 64 * 1024);
        if (!notice)
            return notice.error();
        options.noticeLines = noticeLinesOf(notice.value().bytes);
        inputs.push_back(*noticePath);
    }

    Result<Nothing, Failure> output = checkOutputPath(outputPath, inputs, replace);
    if (!output)
        return output.error();

    Result<BuiltImage, BuildError> built = buildImage(document.value().bytes, options);
    if (!built) {
        const BuildError& error = built.error();
        return badInput(error.input == BuildInput::notice ? *noticePath : documentPath, error.fault);
    }
    for (const std::string& warning : built.value().warnings)
        reportWarning(outputPath, warning);

    Result<Nothing, Failure> written = writeOutputFile(outputPath, built.value().fileBytes, replace);
    if (!written)
        return written.error();
    return Nothing{};
}

}  // namespace lectern::cli
