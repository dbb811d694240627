// lectern show: a document or an executable, shown in this terminal as a PC would show it.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/arguments.h"
#include "cli/diagnostic_report.h"
#include "cli/viewer_image.h"
#include "frontend/terminal/show_session.h"

namespace lectern::cli {
namespace {

namespace showOption {
// Turns a command line into one full-screen viewing session. The arguments are parsed against this
// command's own options plus those that apply to a document, the file becomes an image in memory,
// the flags become session settings, and the terminal session gets both. Control runs straight
// down runShowCommand, where TRY ends the command at the first failure, so a bad option or an
// unreadable file is reported before the screen opens. The option names are constants because the
// definition table and the later lookups must agree on them.
constexpr OptionName emulate{"emulate"};
constexpr OptionName mono{"mono"};
constexpr OptionName allowCommands{"allow-commands"};
constexpr OptionName lessKeys{"less-keys"};
constexpr OptionName mouse{"mouse"};
// Of the options named here, this one alone takes a value, so its definition says
// OptionValue::required and runShowCommand reads it with value() and not with has().
constexpr OptionName files{"files"};
constexpr OptionName allowPrinting{"allow-printing"};
constexpr OptionName quiet{"quiet"};
}  // namespace showOption

// The options of lectern show, and those of lectern build that apply to a document.
std::vector<OptionDefinition> showOptions() {
    // A 0 in the second place means that the option has no short letter; of these only --quiet has
    // one, -q. An option listed here is accepted for a document and for an executable alike,
    // because the check that refuses document options for an executable goes through
    // documentOptionDefinitions() and not through this table.
    std::vector<OptionDefinition> options = {
        {showOption::emulate, 0, OptionValue::none},       {showOption::mono, 0, OptionValue::none},
        {showOption::allowCommands, 0, OptionValue::none}, {showOption::lessKeys, 0, OptionValue::none},
        {showOption::mouse, 0, OptionValue::none},         {showOption::files, 0, OptionValue::required},
        {showOption::allowPrinting, 0, OptionValue::none}, {showOption::quiet, 'q', OptionValue::none},
    };
    // The document options join the same list so that one parse covers everything, and
    // readViewerImage can later look them up in the same ParsedArguments. That list comes without
    // --output and --force, as this command writes no file of its own.
    for (const OptionDefinition& definition : documentOptionDefinitions())
        options.push_back(definition);
    return options;
}

// The environment variable that turns the pager's keys on for every show, as --less-keys does.
constexpr char lessKeysVariable[] = "LECTERN_LESS_KEYS";

// Either source is enough to turn the keys on, and neither can overrule the other: with the
// variable set, no option of this command turns them off. An unset variable, an empty one and
// exactly "0" count as off. Any other text counts as on, so "1" does, but so do "no" and "00",
// because the value is compared as text and not read as a number.
bool lessKeysAsked(const ParsedArguments& parsed) {
    // getenv gives null for an unset variable, and otherwise a pointer into the environment that
    // this code doesn't own. It is used at once and not kept.
    const char* variable = std::getenv(lessKeysVariable);
    // The order of the tests matters: the null test must come before *variable reads the first
    // character, and that read rules out the empty value before strcmp sees it.
    return parsed.has(showOption::lessKeys) || (variable && *variable && std::strcmp(variable, "0") != 0);
}

}  // namespace

// Three texts separated by commas: the usage, the one-line summary and the full help. Within each,
// the compiler joins neighbouring literals, so a comma dropped or added between two lines would
// shift the texts into the wrong fields. Line breaks in the full help are written by hand as \n.
// Nothing ties the wording to the code, so an option name, the variable's name or a default that
// changes must be changed here too.
const CommandHelp showCommandHelp = {
    "show FILE [--emulate] [--mono] [--allow-commands] [--files DIR] [--allow-printing] [--less-keys] [--mouse] "
    "[-v | --quiet] [BUILD OPTIONS]",
    "show a document or a Lectern executable in this terminal",
    "Shows FILE full-screen in this terminal as a PC shows it in 80x25 text mode, in\n"
    "the middle of a larger terminal. At 80x24 the header bar's title goes to the\n"
    "terminal's title; a smaller terminal shows a part of the screen, which Shift or\n"
    "Alt with the cursor keys move and which follows the cursor in a prompt. The\n"
    "terminal must be able to place the cursor. FILE - (or /dev/stdin) reads the\n"
    "document from standard input; the keys then come from the terminal, /dev/tty,\n"
    "as they do when the output is sent elsewhere. A document from standard input\n"
    "or a pipe is plain text (every tilde shows as it is, and the overstruck letters\n"
    "of man pages show bold and underlined) unless --markup is given; a named file\n"
    "is read in the markup unless --plain is given.\n"
    "\n"
    "Keys:\n"
    "  Up, Down, PgUp, PgDn   a line or a page up or down\n"
    "  Home, End              the top, the end\n"
    "  Left, Right            20 columns sideways\n"
    "  F, C                   find a text, find it again\n"
    "  N                      go to a line\n"
    "  F1 to F10              go to bookmark 1 to 9, 0\n"
    "  Ctrl+S or Alt+S, U     scroll forward, backward by itself (Insert is faster,\n"
    "                         Delete slower, Space pauses, any other key stops)\n"
    "  T                      write the document to a file (LPT1, LPT2, PRN: print)\n"
    "  S                      switch between BIOS and direct video output\n"
    "  ? or h                 a screen of help; any key goes back\n"
    "  Shift or Alt+arrows    move the window onto the screen on a smaller terminal\n"
    "  Esc (or Ctrl+C)        leave\n"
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
    "T asks as well before a name that begins with a dot (in any part) and before a\n"
    "name whose way goes through a link. A question takes its answer only after it\n"
    "has been up for a moment; Esc at a question leaves.\n"
    "\n"
    "Code that is not this lectern's viewer (any executable run on the emulated x86)\n"
    "changes nothing on this computer unless you ask. It writes into a DOS drive held\n"
    "in memory (64 files and 4 MB at most; past that a write fails as on a full\n"
    "disk), which starts empty and is gone when it ends: lectern says on stderr what\n"
    "it wrote. With --files DIR the drive is DIR (made if missing, never a link): the\n"
    "program reads and writes plain DOS names there, kept in upper case, with no link\n"
    "followed, and no existing file emptied or written over unless you say Y to the\n"
    "question, which names the program as the one asking. What it prints is held\n"
    "back unless --allow-printing sends it to 'lp' as plain text. Ctrl+C, a signal or\n"
    "Esc ends it even when it never asks for a key.\n"
    "\n"
    "Options:\n"
    "  --emulate           run the executable's own DOS code on the emulated x86, even\n"
    "                      when its viewer is this lectern's\n"
    "  --mono              show it as a PC with a monochrome display does, in greys\n"
    "  --allow-commands    let the document run its commands through /bin/sh\n"
    "  --files DIR         give code that is not this lectern's viewer the directory\n"
    "                      DIR as its drive, instead of one in memory that is lost\n"
    "  --allow-printing    let such code print through 'lp', as plain text\n"
    "  --less-keys         a pager's keys while the viewer waits for a command key\n"
    "                      (never in a prompt): / ? find forward, back; n N again,\n"
    "                      the same way, the other; g < G > the top, the end, 50g\n"
    "                      line 50; j e k y a line, f Space b a page, d u half a\n"
    "                      page; ma 'a mark a line, go to it; '' back before the\n"
    "                      last jump; q leaves, h helps. F, C, T, S, U stay the\n"
    "                      viewer's. LECTERN_LESS_KEYS=1 does the same\n"
    "  --mouse             the mouse wheel moves three lines\n"
    "  -v, --verbose       say everything 'lectern build' would say about a text\n"
    "                      document (its notes too) before it is shown\n"
    "  -q, --quiet         say nothing but errors; otherwise the warnings about what\n"
    "                      the reader will see (lines past the right edge, markup the\n"
    "                      text may hold by accident) are counted in one line\n"
    "  --title, --notice, --encoding, --plain, --markup, --replace, --tabs\n"
    "                      and the SETTINGS for a text document, as for\n"
    "                      'lectern build'\n"
    "\n"
    "ESCDELAY sets how many milliseconds an Esc waits for the rest of a key's sequence\n"
    "(25 unless set); over a slow link, more keeps an arrow key from leaving.\n"
    "\n"
    "Example:\n"
    "  lectern show docs/manual.txt\n"
    "  zcat /usr/share/doc/tmux/changelog.gz | lectern show --less-keys -\n"
    "  MANPAGER='lectern show -' man ls\n",
};

// The steps depend on each other in this order: parsing yields the path and the flags, reading
// yields the image and prints what is to be said about it, and only then does the session take
// over the terminal. A failure in parsing or reading returns from here with no session started.
CommandResult runShowCommand(const std::vector<std::string>& arguments) {
    const ViewerArguments given = TRY(parseViewerArguments(arguments, showOptions()));
    // This reference and the next point into given, which therefore has to stay alive, and not be
    // moved from, until the end of the function.
    const ParsedArguments& parsed = given.parsed;
    const std::string& path = given.path;

    // Before the screen opens, and so still there once it closes: the warnings in one line, or with
    // -v everything lectern build would say; --quiet says nothing but errors.
    DocumentMessages messages = parsed.has(reportOption::verbose) ? DocumentMessages::every
                                : parsed.has(showOption::quiet)   ? DocumentMessages::errors
                                                                  : DocumentMessages::warnings;
    // With both -v and --quiet given, -v wins, since it is tested first. The choice is passed
    // explicitly because the default of readViewerImage, reading, would print the findings in full
    // and leave the lint out. It matters for a text document only; the path for an executable
    // doesn't use it. An error in a document still stops the command here, even under --quiet.
    const ImageFile image = TRY(readViewerImage(path, parsed, messages));

    // Starts from the defaults of ShowSettings; the lines below replace one field each, so a field
    // not named here keeps its default.
    terminal::ShowSettings settings;
    settings.runner = parsed.has(showOption::emulate) ? common::Runner::emulated : common::Runner::native;
    settings.display = parsed.has(showOption::mono) ? common::Display::monochrome : common::Display::colour;
    // Running commands has to be asked for: without the flag the policy is refuse, so a document
    // can't start a shell command just by being opened.
    settings.commands =
        parsed.has(showOption::allowCommands) ? terminal::CommandPolicy::run : terminal::CommandPolicy::refuse;
    settings.readerKeys.lessKeys = lessKeysAsked(parsed) ? terminal::LessKeys::on : terminal::LessKeys::off;
    settings.readerKeys.mouseWheel = parsed.has(showOption::mouse);
    // The value is passed on as the parser gives it, so a missing --files stays distinct from a
    // directory that was named. Without a directory, the help promises a drive in memory that is
    // lost at the end.
    settings.foreignDrive.directory = parsed.value(showOption::files);
    settings.foreignDrive.printing = parsed.has(showOption::allowPrinting);
    // What T did, said once the viewer has given the terminal back: the viewer says nothing itself.
    auto tellOutcomes = [](const std::vector<std::string>& outcomes) {
        // One line goes to stderr for each outcome, in the order given, and an empty list prints
        // nothing. The text is an argument to %s and not the format itself, so a percent sign in a
        // file name is printed as it is.
        for (const std::string& outcome : outcomes)
            std::fprintf(stderr, "lectern: %s\n", outcome.c_str());
    };
    // The image and the settings are locals of this function, so they outlive the call that uses
    // them. The callback captures nothing and depends on no state here. Wrapping the result in
    // asBadInput ties a failure of the session to the path the user gave.
    return asBadInput(path, terminal::showImage(image, settings, tellOutcomes));
}

}  // namespace lectern::cli
