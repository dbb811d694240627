// lectern html: a document or an executable as one web page that shows it as a PC would.

#include "cli/arguments.h"
#include "cli/build_options.h"
#include "cli/build_request.h"
#include "cli/files.h"
#include "cli/output_options.h"
#include "cli/viewer_image.h"
#include "frontend/font/pc_font.h"
#include "frontend/web/web_page.h"

namespace lectern::cli {
namespace {

namespace htmlOption {
constexpr OptionName mono{"mono"};
}  // namespace htmlOption

// Joins the page's own three options to the document options in one list, so one parse accepts
// both. runHtmlCommand reads -o, --force and --mono from the result itself and hands the same
// ParsedArguments on to readViewerImage for the rest.
std::vector<OptionDefinition> htmlOptions() {
    std::vector<OptionDefinition> options = {
        outputFileOption,
        replaceOutputOption,
        {htmlOption::mono, 0, OptionValue::none},
    };
    for (const OptionDefinition& definition : documentOptionDefinitions())
        options.push_back(definition);
    return options;
}

}  // namespace

const CommandHelp htmlCommandHelp = {
    "html FILE [-o PAGE] [--force] [--mono] [--title TEXT] [--notice FILE] [SETTINGS]",
    "make a document or a Lectern executable into one web page that shows it",
    "Writes PAGE, one self-contained HTML file that shows FILE in the browser as a PC\n"
    "shows it in 80x25 text mode, with the viewer's own keys. The page needs no server\n"
    "and no network and no file beside it: open it from disk or put it on any web\n"
    "host. It holds the document and the viewer, compiled to WebAssembly.\n"
    "\n"
    "FILE is a text document, made into an executable in memory with the options and\n"
    "settings of 'lectern build', or an executable that this lectern made (one made by\n"
    "another version of lectern cannot be put on a page: build its document again).\n"
    "\n"
    "On the page, T offers the document as a download under the name typed, and\n"
    "LPT1, LPT2 and PRN open the browser's print dialog with its text. A web page runs\n"
    "no commands: a document's \"~/X{...}\" shows which command it asked for instead.\n"
    "The screen's text can be selected and copied, and the browser's find searches\n"
    "the whole document and brings the view to the line it finds. PAGE#line=120\n"
    "opens at line 120 and the address follows the view; PAGE#find=TEXT opens at\n"
    "the first match. Without JavaScript the page shows the document as text.\n"
    "\n"
    "Options:\n"
    "  -o, --output PAGE   the page to write (default: FILE's name with .html)\n"
    "  --force             replace PAGE if it exists\n"
    "  --mono              show it as a PC with a monochrome display does, in greys\n"
    "  --title, --notice, --encoding, --plain, --markup, --replace, --tabs\n"
    "                      and the SETTINGS for a text document, as for\n"
    "                      'lectern build'\n"
    "\n"
    "Example:\n"
    "  lectern html docs/manual.txt -o MANUAL.html --title \"Lectern user manual\"\n",
};

CommandResult runHtmlCommand(const std::vector<std::string>& arguments) {
    const ViewerArguments given = TRY(parseViewerArguments(arguments, htmlOptions()));
    const ParsedArguments& parsed = given.parsed;
    const std::string& path = given.path;
    // Without -o the page takes FILE's name with .html, so 'lectern html manual.txt' writes
    // manual.html.
    const std::string outputPath = parsed.value(outputOption::output).value_or(pathBeside(path, ".html"));
    Replace replace = parsed.has(outputOption::force) ? Replace::allowed : Replace::never;

    // The notice file is an input as much as FILE is. With both in the list, checkOutputPath
    // refuses a PAGE that would overwrite either one, and --force does not lift that: it only
    // allows replacing some other existing file.
    std::vector<std::string> inputs = {path};
    if (std::optional<std::string> notice = parsed.value(buildOption::notice))
        inputs.push_back(*notice);
    // Checked before anything is read or built, so an output name that cannot be used ends the
    // command before the longer work starts.
    TRY(checkOutputPath(outputPath, inputs, replace));

    // Gives the same kind of image whether FILE is a text document, built in memory, or an
    // executable already made, so the steps below need not tell the two apart.
    const ImageFile image = TRY(readViewerImage(path, parsed));
    // The page's engine is this lectern's viewer: it can show no other.
    if (!image.matchesEmbeddedFixedPart)
        return badInput(
            path, "its viewer is not this lectern's" +
                      (image.version.empty() ? std::string() : " (it was made by lectern " + image.version + ")") +
                      ", and a web page can only hold this one; build its document again to make a page of it");
    // The font is read from a directory at run time and depends on the image's code page, so the
    // image must be there first. A failure names the font directory as its subject rather than
    // FILE, which is not at fault.
    const font::PcFont font = TRY(asBadInput(font::PcFont::defaultDirectory,
                                             font::PcFont::load(font::PcFont::defaultDirectory, image.codePage())));

    common::Display display = parsed.has(htmlOption::mono) ? common::Display::monochrome : common::Display::colour;
    // The whole page is made in memory before the output is touched. It is then copied into a byte
    // vector, the form writeOutputFile takes, and a failure up to that point leaves an existing
    // PAGE as it was.
    std::string page = web::webPage(image, font, display);
    return writeOutputFile(outputPath, std::vector<uint8_t>(page.begin(), page.end()), replace);
}

}  // namespace lectern::cli
