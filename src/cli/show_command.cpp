// lectern show: a document or an executable, shown in this terminal as a PC would show it.

#include "cli/arguments.h"
#include "cli/viewer_image.h"
#include "frontend/terminal/show_session.h"

namespace lectern::cli {
namespace {

// The options of lectern show, and those of lectern build that apply to a document.
std::vector<OptionDefinition> showOptions() {
    std::vector<OptionDefinition> options = {
        {"emulate", 0, OptionValue::none},
        {"mono", 0, OptionValue::none},
        {"allow-commands", 0, OptionValue::none},
    };
    for (const OptionDefinition& definition : documentOptionDefinitions())
        options.push_back(definition);
    return options;
}

}  // namespace

const CommandHelp showCommandHelp = {
    "show FILE [--emulate] [--mono] [--allow-commands] [--title TEXT] [--notice FILE] [SETTINGS]",
    "show a document or a Lectern executable in this terminal",
    "Shows FILE full-screen in this terminal as a PC shows it in 80x25 text mode, with\n"
    "the viewer's own keys: cursor keys, PgUp, PgDn, Home, End, F to find, C to find\n"
    "again, N to go to a line, F1 to F10 for bookmarks, Ctrl+S or Alt+S and U to\n"
    "scroll by itself, T to write the document out, Esc to leave. The terminal must\n"
    "be at least 80x25. Ctrl+C ends the viewer too.\n"
    "\n"
    "FILE is a text document, made into an executable in memory with the options and\n"
    "settings of 'lectern build', or an executable that lectern made. An executable\n"
    "with this lectern's viewer runs natively; one made by another version of lectern\n"
    "runs its own DOS code on an emulated x86.\n"
    "\n"
    "Documents can carry commands (\"~/X{...}\"). A document is data someone sent you,\n"
    "so its commands are not run: the screen shows the command the document asked\n"
    "for and that it was not run. With --allow-commands they run through /bin/sh -c\n"
    "with this terminal handed to them, as DOS hands the screen to a command.\n"
    "\n"
    "T writes the document to the file you name, relative to the current directory,\n"
    "and asks first (Y or N, on the bottom row) before it replaces a file or a link,\n"
    "or writes outside the current directory; it never writes through a link. LPT1,\n"
    "LPT2 and PRN print it through 'lp' when there is one.\n"
    "\n"
    "Code that is not this lectern's viewer (any executable run on the emulated x86)\n"
    "is kept to plain DOS names in the current directory: no other directory, no link\n"
    "followed, no device but the printers, and no existing file emptied or written\n"
    "over unless you say Y. Ctrl+C, a signal or Esc ends it even when it never asks\n"
    "for a key.\n"
    "\n"
    "Options:\n"
    "  --emulate           run the executable's own DOS code on the emulated x86, even\n"
    "                      when its viewer is this lectern's\n"
    "  --mono              show it as a PC with a monochrome display does, in greys\n"
    "  --allow-commands    let the document run its commands through /bin/sh\n"
    "  --title, --notice, --encoding, --replace, --tabs and the SETTINGS\n"
    "                      for a text document, as for 'lectern build'\n"
    "\n"
    "Example:\n"
    "  lectern show docs/manual.txt\n",
};

CommandResult runShowCommand(const std::vector<std::string>& arguments) {
    Result<ParsedArguments, Failure> parsing = parseArguments(arguments, showOptions());
    if (!parsing)
        return parsing.error();
    const ParsedArguments& parsed = parsing.value();
    Result<std::string, Failure> file = viewerFileOf(parsed);
    if (!file)
        return file.error();
    const std::string path = file.value();

    Result<ImageFile, Failure> image = readViewerImage(path, parsed);
    if (!image)
        return image.error();

    terminal::ShowSettings settings;
    settings.runner = parsed.has("emulate") ? terminal::Runner::emulated : terminal::Runner::native;
    settings.monitor = parsed.has("mono") ? terminal::Monitor::monochrome : terminal::Monitor::colour;
    settings.commands = parsed.has("allow-commands") ? terminal::CommandPolicy::run : terminal::CommandPolicy::refuse;
    Result<Nothing> shown = terminal::showImage(image.value(), settings);
    if (!shown)
        return badInput(path, shown.error().fault);
    return Nothing{};
}

}  // namespace lectern::cli
