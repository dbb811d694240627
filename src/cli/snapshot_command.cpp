// lectern snapshot: a picture of the screen that the viewer shows after some keys, as a PC shows it.

#include <algorithm>
#include <chrono>

#include "cli/arguments.h"
#include "cli/files.h"
#include "cli/output_options.h"
#include "cli/viewer_image.h"
#include "frontend/font/pc_font.h"
#include "frontend/snapshot/screen_picture.h"
#include "frontend/snapshot/screen_run.h"
#include "platform/pc/key_names.h"
#include "platform/pc/trace.h"

namespace lectern::cli {
namespace {

// Makes a picture of the screen a viewer shows after a given series of keys, as PNG, ANSI text or
// HTML. The small helpers each turn one option's text into a typed value or a usage error, and
// runSnapshotCommand calls them before it reads the file, so a mistake on the command line costs
// no emulated run. The image then goes through captureScreen to a captured screen, through
// pictureOf to bytes, and from there to standard output or a file. TRY ends the command at the
// first step that fails.
enum class PictureFormat { png, ansi, html };

namespace snapshotOption {
constexpr OptionName format{"format"};
constexpr OptionName keys{"keys"};
constexpr OptionName mono{"mono"};
constexpr OptionName cursor{"cursor"};
constexpr OptionName timeLimit{"time-limit"};
}  // namespace snapshotOption

std::vector<OptionDefinition> snapshotOptions() {
    // The first two entries are the shared definitions for commands that write a file, which is
    // why runSnapshotCommand looks them up through outputOption and not snapshotOption.
    std::vector<OptionDefinition> options = {
        outputFileOption,
        replaceOutputOption,
        {snapshotOption::format, 0, OptionValue::required},
        {snapshotOption::keys, 0, OptionValue::required},
        {snapshotOption::mono, 0, OptionValue::none},
        {snapshotOption::cursor, 0, OptionValue::none},
        {snapshotOption::timeLimit, 0, OptionValue::required},
    };
    // documentOptionDefinitions() drops the build command's own --output and --force, so appending
    // its list doesn't define those two a second time.
    for (const OptionDefinition& definition : documentOptionDefinitions())
        options.push_back(definition);
    return options;
}

// The match is exact, so "PNG" in capitals is refused. Leaving the option out means png, while an
// empty value given on purpose matches no name and ends in the usage error.
Result<PictureFormat, Failure> formatOf(const ParsedArguments& parsed) {
    std::string name = parsed.value(snapshotOption::format).value_or("png");
    if (name == "png")
        return PictureFormat::png;
    if (name == "ansi")
        return PictureFormat::ansi;
    if (name == "html")
        return PictureFormat::html;
    return wrongUsage("--format takes png, ansi or html, not '" + name + "'");
}

// Without --keys an empty text is parsed, the same as for --keys "". The parser's error type
// differs from Failure, so its fault text is wrapped in a usage error that names the option.
Result<std::vector<Keystroke>, Failure> keysOf(const ParsedArguments& parsed) {
    Result<std::vector<Keystroke>> keys = pc::keystrokesOf(parsed.value(snapshotOption::keys).value_or(""));
    if (!keys)
        return wrongUsage("option '--keys': " + keys.error().fault);
    // Moves the list out of the local Result, which isn't used again, instead of copying it.
    return std::move(keys.value());
}

// The longest a snapshot lets code that is not this lectern's run: whole seconds, at most an hour.
Result<std::chrono::milliseconds, Failure> timeLimitOf(const ParsedArguments& parsed) {
    std::optional<std::string> given = parsed.value(snapshotOption::timeLimit);
    // The default skips the range check below, which applies only to a value the user typed.
    if (!given)
        return std::chrono::milliseconds(snapshot::defaultTimeLimit);
    constexpr long longest = 3600;
    long seconds = 0;
    // Testing the characters first matters because std::stol alone would accept "+5", " 5" or
    // "5s", and throws on text without a number or out of range. Four digits at most can't
    // overflow a long. The limit counts characters and not the value: "0005" passes as 5, "00005"
    // is refused.
    bool digits = !given->empty() && given->size() <= 4 &&
                  std::all_of(given->begin(), given->end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits)
        seconds = std::stol(*given);
    // Text that failed the digit test left seconds at 0, and !digits refuses it here with the same
    // message. Of the numbers, "0" and "3601" are refused, "1" and "3600" pass.
    if (!digits || seconds < 1 || seconds > longest)
        return wrongUsage("--time-limit takes whole seconds from 1 to 3600, not " + pc::quoted(*given));
    // The conversion from seconds is exact: "90" gives 90000 milliseconds.
    return std::chrono::milliseconds(std::chrono::seconds(seconds));
}

// Only the PNG path uses the cursor argument, so --cursor has no effect on ansi or html. Those two
// return early and so need no font, which means a font that can't be loaded stops PNG pictures
// alone.
Result<std::vector<uint8_t>, Failure> pictureOf(const snapshot::CapturedScreen& screen, PictureFormat format,
                                                snapshot::CursorDrawn cursor) {
    if (format == PictureFormat::ansi) {
        std::string text = snapshot::ansiTextOf(screen);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    if (format == PictureFormat::html) {
        std::string text = snapshot::htmlOf(screen);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // The font is loaded for the code page the captured screen reports, so this can't happen
    // before the capture. A failure names the font directory and not the user's document.
    const font::PcFont font = TRY(asBadInput(font::PcFont::defaultDirectory,
                                             font::PcFont::load(font::PcFont::defaultDirectory, screen.codePage)));
    return asBadInput("the picture", snapshot::pngOf(snapshot::pixelsOf(screen, font, cursor)));
}

}  // namespace

// The format names, the defaults and the picture size are plain text here, with no link to the
// constants and checks that set them, so a change to one needs a change to the other.
const CommandHelp snapshotCommandHelp = {
    "snapshot FILE [-o OUT] [--format png|ansi|html] [--keys KEYS] [--mono] [--cursor] [--time-limit SECONDS] "
    "[--force]",
    "make a picture of the screen a document or an executable shows",
    "Runs the viewer of FILE on the emulated PC, presses KEYS, and writes the 80x25\n"
    "screen it then shows: a PNG of 640x400 pixels drawn with the PC's 8x16 font in\n"
    "its colours, ANSI colour text for a terminal, or an HTML <pre> with a span for\n"
    "each run of colour. FILE is a text document, built in memory with the options\n"
    "of 'lectern build', or a Lectern executable. Nothing on this computer is\n"
    "touched: a file the keys make the viewer write stays in the emulated PC, and\n"
    "commands in the document are not run. Code that is not this lectern's viewer\n"
    "writes into a drive in memory that is gone afterwards, and is stopped when it\n"
    "runs longer than the time limit.\n"
    "\n"
    "When the keys end with a search, the picture marks what it found as 'lectern\n"
    "show' does until the next key: the text in the window's first row in reverse\n"
    "video, or \"Not found\" on the bottom row. The viewer of an executable that\n"
    "another lectern built is shown without the mark.\n"
    "\n"
    "KEYS are separated by spaces: a key name (Esc, Enter, Backspace, Tab, Space,\n"
    "Up, Down, Left, Right, PgUp, PgDn, Home, End, Ins, Del, F1 to F10, Shift+F1,\n"
    "Ctrl+S, Alt+S, Ctrl+U, Alt+U, Keypad0, Keypad2, Keypad4, Keypad7, Keypad9 and\n"
    "KeypadPoint, or one printable character) is that key, and text in double\n"
    "quotes is typed character by character, spaces included: 'F \"two words\"'.\n"
    "Any other word is refused, with the key name nearest to it.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT    the file to write; ansi and html go to standard output\n"
    "                      without it, a PNG needs it\n"
    "  --format FORMAT     png (the default), ansi or html\n"
    "  --keys KEYS         the keys pressed before the picture is taken\n"
    "  --mono              as a PC with a monochrome display shows it, in greys\n"
    "  --cursor            draw the hardware cursor where the viewer left it\n"
    "  --time-limit SECONDS  how long code that is not this lectern's viewer may run\n"
    "                      (5 unless given)\n"
    "  --force             replace OUT if it exists (only a regular file)\n"
    "  --title, --notice, --encoding, --plain, --markup, --replace, --tabs\n"
    "                      and the SETTINGS for a text document, as for\n"
    "                      'lectern build'\n"
    "\n"
    "Example:\n"
    "  lectern snapshot docs/manual.txt -o page.png --keys 'PgDn F \"zebra\" Enter'\n",
};

CommandResult runSnapshotCommand(const std::vector<std::string>& arguments) {
    const ViewerArguments given = TRY(parseViewerArguments(arguments, snapshotOptions()));
    const ParsedArguments& parsed = given.parsed;
    const std::string& path = given.path;
    const PictureFormat format = TRY(formatOf(parsed));
    const std::optional<std::string> outputPath = parsed.value(outputOption::output);
    // A PNG is binary and is never sent to standard output. As png is also the default format, a
    // command with neither --format nor -o ends here.
    if (!outputPath && format == PictureFormat::png)
        return wrongUsage("a PNG needs an output file: give -o OUT");
    const std::vector<Keystroke> keys = TRY(keysOf(parsed));
    const std::chrono::milliseconds timeLimit = TRY(timeLimitOf(parsed));
    const Replace replace = parsed.has(outputOption::force) ? Replace::allowed : Replace::never;
    // Checked before the document is built and the viewer run, so an output path that is refused
    // costs no work. The input path is passed along for the check.
    if (outputPath)
        TRY(checkOutputPath(*outputPath, {path}, replace));

    // Called without a DocumentMessages value, so the default applies: findings from reading the
    // document are printed in full, and the lint isn't run.
    const ImageFile image = TRY(readViewerImage(path, parsed));
    common::Display display = parsed.has(snapshotOption::mono) ? common::Display::monochrome : common::Display::colour;
    // The time limit and the keys are both settled by now. A failure in the run is reported
    // against the input path.
    const snapshot::CapturedScreen screen =
        TRY(asBadInput(path, snapshot::captureScreen(image, keys, display, timeLimit)));
    snapshot::CursorDrawn cursor =
        parsed.has(snapshotOption::cursor) ? snapshot::CursorDrawn::yes : snapshot::CursorDrawn::no;
    const std::vector<uint8_t> picture = TRY(pictureOf(screen, format, cursor));
    // Only ansi and html can get here without a path, since the check above has already turned
    // away a PNG.
    if (!outputPath)
        return writeStandardOutput(picture);
    // The replace policy is handed over again for the write itself, as the emulated run lies
    // between the earlier check and this point and the directory may have changed meanwhile.
    return writeOutputFile(*outputPath, picture, replace);
}

}  // namespace lectern::cli
