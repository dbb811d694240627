// The lint: one pass over the lines for what each line shows and holds, then what the document as a
// whole asks of its bookmarks and of the stored search.

#include "text/lint.h"

#include <algorithm>
#include <array>

#include "base/hex_text.h"
#include "base/table_of.h"
#include "image/stored_settings.h"
#include "text/markup_scan.h"
#include "text/pc_code_page.h"

namespace lectern {
namespace {

// Checks a prepared document against the viewer's rules and returns what it finds as notes and
// warnings. Linter first marks which bookmark digits have a marker, then splits each line into
// markup pieces with scanLine and checks width, colour codes, dropped tildes and commands piece by
// piece. Bookmark jumps met on the way are kept as requests and are judged, with the function keys
// and the stored start settings, once the lines are done. The checks add to one shared list, and
// the ones tied to a piece turn its place in the line into the author's own line and column. The
// two small struct-like inputs are only read.
constexpr size_t topPageLines = windowRows;  // what the viewer shows with the view at the top
// The length of two quotes: the last characters of a DOS command that still reach DOS, and the
// start of what follows a full search field. The first counts back from longestCommandText, so
// this must not be larger than that limit.
constexpr size_t quotedRestLength = 12;
// Counts the digits 0 to 9 and also the function keys F1 to F10, which is why key % digitCount
// turns a key number into its digit.
constexpr uint8_t digitCount = 10;

// The position in the table is the colour number: the low four bits of an attribute pick any of
// the sixteen, while a background, masked to three bits, picks from the first eight. Reordering
// the names would make the messages name the wrong colours.
constexpr auto colourNames = tableOf<const char*>({
    // clang-format off
    "black",     "blue",       "green",       "cyan",       "red",          "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red",    "light magenta", "yellow", "white",
    // clang-format on
});
static_assert(colourNames.size() == 16, "one name for each of the sixteen text colours");

// The last column that scrolling sideways brings into view.
constexpr uint32_t lastVisibleColumn = widestColumnOffset + shownColumns;

// 1,020 rather than 1020, as the messages write numbers of columns.
std::string groupedNumber(uint32_t number) {
    // Commas go in from the right, so the digits still to be grouped keep their positions. 1020
    // has four digits: the comma goes in at 1, giving "1,020", and position 1 ends the loop.
    // Stopping at 3 keeps a comma from the front of a number such as 100.
    std::string digits = std::to_string(number);
    for (size_t position = digits.size(); position > 3; position -= 3)
        digits.insert(position - 3, ",");
    return digits;
}

// Only ASCII letters change, so an accented letter in the document's code page matches itself
// alone. Both the search comparison and the hint for a small command letter rest on this.
uint8_t fold(uint8_t byte) { return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 0x20) : byte; }

// The function key that jumps to a bookmark digit: F1 to F9 for 1 to 9, F10 for 0.
std::string functionKeyOf(uint8_t digit) { return "F" + std::to_string(digit == 0 ? 10 : digit); }

// The capital letters of the embedded commands, in alphabetical order and apart: "B D F ... Z".
std::string capitalCommandLetters() {
    // Taking the letters from the command table keeps the message in step with it. The range test
    // leaves out entries such as "{", which the message names separately.
    std::string letters;
    for (const CommandLetterFacts& facts : commandLetters)
        if (facts.letter >= 'A' && facts.letter <= 'Z')
            letters += static_cast<char>(facts.letter);
    std::sort(letters.begin(), letters.end());
    std::string spaced;
    for (char letter : letters)
        spaced += spaced.empty() ? std::string(1, letter) : std::string(" ") + letter;
    return spaced;
}

// Gives "F1" for one item, "F1 and F2" for two and "F1, F2 and F3" for three; an empty list gives
// an empty text.
std::string joinedList(const std::vector<std::string>& items) {
    std::string text;
    for (size_t index = 0; index < items.size(); ++index) {
        if (index > 0)
            text += index + 1 == items.size() ? " and " : ", ";
        text += items[index];
    }
    return text;
}

// The digits that have a marker in the line, found as the viewer's bookmark scan finds them: "~~"
// is a literal tilde, and "~#" with a digit is a marker of that digit.
void addMarkerDigits(const uint8_t* bytes, size_t length, std::array<bool, digitCount>& digits) {
    // In "~#5" the states run tilde, mark, and the 5 is set. In "~~#5" the second tilde leads back
    // to plain, so the "#" and the 5 are ordinary text. The state starts anew with each call, so a
    // marker cannot run across two lines.
    enum class State : uint8_t { plain, tilde, mark };
    State state = State::plain;
    for (size_t index = 0; index < length; ++index) {
        uint8_t byte = bytes[index];
        switch (state) {
        case State::plain:
            state = byte == '~' ? State::tilde : State::plain;
            break;
        case State::tilde:
            state = byte == '#' ? State::mark : State::plain;
            break;
        case State::mark:
            if (byte >= '0' && byte <= '9')
                digits[byte - '0'] = true;
            // A tilde that stands where the digit should be may open a marker itself: "~#~#3" sets
            // 3. Going to plain here would lose it.
            state = byte == '~' ? State::tilde : State::plain;
            break;
        }
    }
}

// Serves one run over one document: found, requests and markerDigits fill up as the checks go and
// are not cleared, so a second run on the same object would report things twice.
class Linter {
public:
    Linter(const PreparedDocument& prepared, const LintSettings& chosen) : document(prepared), settings(chosen) {
        // A code page that cannot be opened does not stop the lint. codePage then stays empty, and
        // quoted() shows a question mark for each byte from 80h up.
        Result<PcCodePage> opened = PcCodePage::open(document.codePage);
        if (opened)
            codePage = opened.value();
    }

    std::vector<Diagnostic> run() {
        // The checks after the loops read markerDigits, and checkBookmarkRequests also needs the
        // requests that checkLine collects. Both loops must therefore be finished before them,
        // since a jump in the first line may have its marker in the last.
        for (const TextLine& line : document.lines)
            addMarkerDigits(bytesOf(line), line.length, markerDigits);
        for (size_t index = 0; index < document.lines.size(); ++index)
            checkLine(index);
        checkBookmarkRequests();
        checkFunctionKeys();
        checkStartSettings();
        return found;
    }

private:
    // The line is not ended by a NUL: the pointer leads into the whole text, so it must be used
    // with line.length.
    const uint8_t* bytesOf(const TextLine& line) const { return document.text.data() + line.start; }

    void report(Severity severity, size_t lineIndex, size_t column, std::string text) {
        // The column is a byte offset within the line, counted from 0. Adding the line's start
        // gives an offset into the prepared text, which positionOf turns into the place to report:
        // a line that starts at 100 and a piece at 5 give 105.
        size_t offset = document.lines[lineIndex].start + column;
        found.push_back(Diagnostic{severity, document.positionOf(offset), std::move(text)});
    }
    void warn(size_t lineIndex, const MarkupPiece& piece, std::string text) {
        report(Severity::warning, lineIndex, piece.start, std::move(text));
    }

    // Document bytes as the reader's terminal shows them, in quotes.
    std::string quoted(const uint8_t* bytes, size_t length) const {
        // The bytes are copied because some are replaced before they are shown. A NUL becomes a
        // blank in either case, while high bytes become "?" only when there is no code page to
        // convert them with.
        std::vector<uint8_t> shown(bytes, bytes + length);
        for (uint8_t& byte : shown)
            if (byte == 0 || (!codePage && byte >= 0x80))
                byte = byte == 0 ? ' ' : '?';
        return "\"" + (codePage ? codePage->utf8Of(shown) : std::string(shown.begin(), shown.end())) + "\"";
    }
    // The string's bytes are read in the document's code page, like document bytes. For the ASCII
    // command texts built here that makes no difference.
    std::string quoted(const std::string& text) const {
        return quoted(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    std::string commandText(uint8_t letter) const {
        // Letter 0 stands for a "~/" with nothing after it, and the quote is then just "~/".
        std::string text = "~/";
        if (letter != 0)
            text += static_cast<char>(letter);
        return quoted(text);
    }

    void checkLine(size_t lineIndex) {
        const TextLine& line = document.lines[lineIndex];
        const uint8_t* bytes = bytesOf(line);
        std::vector<MarkupPiece> pieces = scanLine(bytes, line.length);
        // The width is a matter of the line as a whole and is reported once, ahead of the pieces.
        // The tests in the loop are largely independent, so one piece can earn several warnings,
        // such as a colour code that stands inside a word and also hides its text.
        checkWidth(lineIndex, pieces);
        for (size_t index = 0; index < pieces.size(); ++index) {
            const MarkupPiece& piece = pieces[index];
            // Columns count from 0, so a piece at column shownColumns is the first one beyond the
            // unscrolled screen.
            bool readUnscrolled = piece.shownColumn < shownColumns;
            if (!readUnscrolled && (piece.kind == PieceKind::colourCode || piece.kind == PieceKind::command))
                warnNotReadUnscrolled(lineIndex, piece);
            if (piece.kind == PieceKind::droppedTilde)
                warnDroppedTilde(lineIndex, piece, bytes, line.length, followsWordCharacter(pieces, index, bytes));
            if (piece.kind == PieceKind::colourCode && followsWordCharacter(pieces, index, bytes) &&
                precedesWordCharacter(pieces, index, bytes))
                warnColourCodeInWord(lineIndex, piece, bytes, line.length);
            if (piece.kind == PieceKind::colourCode)
                checkColour(lineIndex, piece, bytes);
            // The path test comes first because a path such as "~/bin/" would otherwise be
            // reported as an unknown command. A command taken for a path gets no further check,
            // and "~/1/" therefore records no bookmark request.
            if (piece.kind == PieceKind::command && startsPath(bytes, line.length, piece))
                warnCommandBeforePath(lineIndex, piece, bytes, line.length);
            else if (piece.kind == PieceKind::command)
                checkCommand(lineIndex, piece, bytes, line.length, readUnscrolled);
        }
    }

    // Plain text holds tildes that markup reads otherwise: in versions ("1.0~rc1", "1~deb12u1") and
    // in paths under the home directory ("~/.config"). A tilde between two letters or digits, and
    // "~/" before a path, are what such text looks like.
    static bool isWordCharacter(uint8_t byte) {
        return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    }
    static bool isWordPiece(const MarkupPiece& piece, const uint8_t* bytes) {
        // Going by pieces rather than raw bytes means that the last digit of a colour code just
        // before the tilde does not count as a letter of a word.
        return piece.kind == PieceKind::character && isWordCharacter(bytes[piece.start]);
    }
    static bool followsWordCharacter(const std::vector<MarkupPiece>& pieces, size_t index, const uint8_t* bytes) {
        return index > 0 && isWordPiece(pieces[index - 1], bytes);
    }
    static bool precedesWordCharacter(const std::vector<MarkupPiece>& pieces, size_t index, const uint8_t* bytes) {
        return index + 1 < pieces.size() && isWordPiece(pieces[index + 1], bytes);
    }
    static bool isPathCharacter(uint8_t byte) {
        return isWordCharacter(byte) || byte == '.' || byte == '_' || byte == '-';
    }
    // "~/" and then a name and a slash, or a name that starts with a dot.
    static bool startsPath(const uint8_t* bytes, size_t length, const MarkupPiece& piece) {
        // Skips the "~/" itself. "~/.config" and "~/bin/x" are paths; "~/..", a "~/." at the end
        // of the line and "~//" are not.
        size_t at = piece.start + 2;
        if (at >= length)
            return false;
        if (bytes[at] == '.')
            return at + 1 < length && isPathCharacter(bytes[at + 1]) && bytes[at + 1] != '.';
        size_t end = at;
        while (end < length && isPathCharacter(bytes[end]))
            ++end;
        return end > at && end < length && bytes[end] == '/';
    }

    // The run of bytes around a place up to the blanks on either side, as far as a short quote goes.
    static std::pair<size_t, size_t> wordAround(const uint8_t* bytes, size_t length, size_t place) {
        // The limit holds on each side by itself, so the range covers at most 24 bytes before the
        // place and 24 from it on. A longer word is cut there.
        constexpr size_t reach = 24;
        size_t first = place;
        while (first > 0 && place - first < reach && bytes[first - 1] > ' ')
            --first;
        size_t end = place;
        while (end < length && end - place < reach && bytes[end] > ' ')
            ++end;
        // A half-open range: end is one past the last byte. The callers pass the place of a tilde,
        // which is no blank, so end lies beyond the place.
        return {first, end};
    }

    // Begins in lower case and has no full stop because the messages join it on after "; ".
    static constexpr const char* plainAdvice =
        "if the document is plain text, not written in the markup, give --plain (standard input and pipes are read "
        "so)";

    void warnColourCodeInWord(size_t lineIndex, const MarkupPiece& piece, const uint8_t* bytes, size_t length) {
        // The three bytes of a colour code are above the blank and well within the reach, so end
        // cannot fall before the end of the code, and the second part copied below is at worst
        // empty. For "v2~1Fix" the parts are "v2" and "ix", the reader sees "v2ix", and 1Fh gives
        // white on blue.
        auto [first, end] = wordAround(bytes, length, piece.start);
        std::vector<uint8_t> shown(bytes + first, bytes + piece.start);
        shown.insert(shown.end(), bytes + piece.start + piece.length, bytes + end);
        uint8_t attribute =
            hexPairValue(static_cast<char>(bytes[piece.start + 1]), static_cast<char>(bytes[piece.start + 2]))
                .value_or(0);
        warn(lineIndex, piece,
             quoted(bytes + piece.start, piece.length) + " inside " + quoted(bytes + first, end - first) +
                 " is a colour code: the reader sees " + quoted(shown.data(), shown.size()) +
                 ", and the text after it in " + colourNames[attribute & 0x0F] + " on " +
                 colourNames[(attribute >> 4) & 0x07] + "; " + plainAdvice + ", or write \"~~\" to show the tilde");
    }

    void warnCommandBeforePath(size_t lineIndex, const MarkupPiece& piece, const uint8_t* bytes, size_t length) {
        auto [first, end] = wordAround(bytes, length, piece.start);
        uint8_t letter = piece.letter;
        // Either the letter is a real command and takes effect, as the D in "~/Docs/", or it
        // vanishes with the "~/": of "~/bin/x" the reader is left with "in/x".
        std::string effect = isCommandLetter(letter)
                                 ? "runs the command " + commandText(letter)
                                 : "is the command " + commandText(letter) +
                                       ", which does nothing, so the reader sees " +
                                       quoted(bytes + piece.start + piece.length, end - piece.start - piece.length);
        warn(lineIndex, piece,
             "\"~/\" starts a command, and before the path " + quoted(bytes + first, end - first) + " it " + effect +
                 "; " + plainAdvice + ", or write \"~~/\" to show it");
    }

    void checkWidth(size_t lineIndex, const std::vector<MarkupPiece>& pieces) {
        uint32_t width = shownWidth(pieces);
        if (width <= shownColumns)
            return;
        // Looks for the first piece past the screen's edge that shows something, because that is
        // where the line should be broken. Codes and commands that show nothing take no room and
        // are passed over.
        for (const MarkupPiece& piece : pieces) {
            if (piece.shownColumn < shownColumns || piece.showsNothing())
                continue;
            std::string text = "the line is " + groupedNumber(width) + " columns wide and the screen shows " +
                               std::to_string(shownColumns) + ": ";
            // With 80 shown columns the last visible column is 1020 + 80 = 1100: a line of 1100
            // columns can still be read to its end by scrolling, one of 1101 cannot.
            if (width <= lastVisibleColumn)
                text += "the reader sees the rest only by scrolling sideways with Right; break the line here";
            else
                text += "the text past column " + groupedNumber(lastVisibleColumn) +
                        " cannot be seen: the view scrolls no further than column " +
                        groupedNumber(widestColumnOffset) + "; break the line here";
            warn(lineIndex, piece, text);
            // One warning for the line is enough; without the return each further piece past the
            // edge would add its own.
            return;
        }
    }

    void warnNotReadUnscrolled(size_t lineIndex, const MarkupPiece& piece) {
        // The caller passes only colour codes and commands, so whatever is no colour code is
        // worded as a command here.
        std::string what = piece.kind == PieceKind::colourCode ? "this colour code" : commandText(piece.letter);
        std::string effect = piece.kind == PieceKind::colourCode ? "changes no colour" : "does nothing";
        warn(lineIndex, piece,
             what + " stands after the " + std::to_string(shownColumns) +
                 "th column, where the viewer stops reading the line: it " + effect +
                 " until the reader scrolls sideways; move it into the first " + std::to_string(shownColumns) +
                 " columns");
    }

    void warnDroppedTilde(size_t lineIndex, const MarkupPiece& piece, const uint8_t* bytes, size_t length,
                          bool inWord) {
        // Tells whether two bytes follow the tilde or just one. In "~4x" the quote is "~4x" and
        // the reader sees "4x"; with "~4" at the end of the line it is "~4" and "4". Without this
        // test the quote would run past the line.
        size_t shownLength = piece.start + 3 <= length ? 2 : 1;
        warn(lineIndex, piece,
             "this tilde does not show: a tilde and a hex digit start a colour code, and " +
                 quoted(bytes + piece.start, shownLength + 1) + " is none, so the reader sees " +
                 quoted(bytes + piece.start + 1, shownLength) + "; write \"~~\" to show a tilde" +
                 (inWord ? std::string("; ") + plainAdvice : std::string()));
    }

    void checkColour(size_t lineIndex, const MarkupPiece& piece, const uint8_t* bytes) {
        // The scanner made a colour code only of two hex digits.
        uint8_t attribute =
            hexPairValue(static_cast<char>(bytes[piece.start + 1]), static_cast<char>(bytes[piece.start + 2]))
                .value_or(0);
        uint8_t foreground = attribute & 0x0F;
        uint8_t background = (attribute >> 4) & 0x07;  // the top bit blinks
        // Foregrounds 8 to 15 cannot equal a background, which is at most 7. So 11h and its
        // blinking form 91h, both blue on blue, are reported, while 19h, light blue on blue, is
        // not.
        if (foreground != background)
            return;
        warn(lineIndex, piece,
             "colour " + hexByte(attribute) + " is " + colourNames[foreground] + " on " + colourNames[background] +
                 ": the reader cannot see the text after it, up to the next colour code; choose a foreground "
                 "that differs from the background");
    }

    void checkCommand(size_t lineIndex, const MarkupPiece& piece, const uint8_t* bytes, size_t length,
                      bool readUnscrolled) {
        uint8_t letter = piece.letter;
        // This case goes before the lookup of the letter, because the message for unknown commands
        // quotes the letter and here there is none.
        if (letter == 0) {
            warn(lineIndex, piece,
                 "\"~/\" at the end of the line is no command and shows nothing; to show it, write \"~~/\"");
            return;
        }
        if (!isCommandLetter(letter)) {
            warnUnknownCommand(lineIndex, piece);
            return;
        }
        // The digit is stored as a value from 0 to 9, not as a character, since it serves as an
        // index into markerDigits. Its request is answered by checkBookmarkRequests after the last
        // line.
        if (takesBracedArgument(letter))
            checkBracedArgument(lineIndex, piece, bytes);
        else if (letter == searchJumpLetter)
            checkSearchJump(lineIndex, piece, bytes, length);
        else if (isBookmarkLetter(letter))
            requests.push_back(Request{lineIndex, piece.start, static_cast<uint8_t>(letter - firstBookmarkLetter)});
        const CommandLetterFacts* facts = commandLetterFacts(letter);
        if (readUnscrolled && lineIndex < topPageLines && facts && facts->returnsToTop)
            warnOnTopPage(lineIndex, piece);
    }

    void warnUnknownCommand(size_t lineIndex, const MarkupPiece& piece) {
        uint8_t letter = piece.letter;
        std::string text = commandText(letter) + " is no command and does nothing: commands are the capital letters " +
                           capitalCommandLetters() + ", the digits and \"{\"";
        // The hint appears when folding changes the letter and yields a command: "u" leads to
        // "~/U", while "a" gets none because A is no command, and "J" none because it is a capital
        // already.
        uint8_t capital = fold(letter);
        if (capital != letter && isCommandLetter(capital))
            text += "; for the command, write " + commandText(capital);
        text += "; to show it as text, write " + quoted(std::string("~~/") + static_cast<char>(letter));
        warn(lineIndex, piece, text);
    }

    void checkBracedArgument(size_t lineIndex, const MarkupPiece& piece, const uint8_t* bytes) {
        uint8_t letter = piece.letter;
        std::string command = commandText(letter);
        // Without an opening brace there is no text to measure, so the length checks further down
        // are skipped. A letter that is neither the header's nor the footer's is worded as the DOS
        // command, so a new command with a braced argument needs its own wording here.
        if (piece.argumentEnd == ArgumentEnd::noOpeningBrace) {
            std::string effect = letter == replaceHeaderLetter ? "the header bar goes blank"
                                 : letter == replaceFooterLetter
                                     ? "the footer's key list goes blank"
                                     : "no DOS command runs, and the view still goes back to the top";
            // The byte that stands in the brace's place belongs to the piece, and so is lost from
            // the text: the "e" of "~/Hello". When the line ends right after the letter, there is
            // no such byte and nothing is added.
            std::string swallowed =
                piece.argumentStart < piece.start + piece.length
                    ? ", and the " + quoted(bytes + piece.argumentStart, 1) + " after the letter is swallowed"
                    : "";
            warn(lineIndex, piece,
                 command + " takes its text in braces, as " +
                     quoted(std::string("~/") + static_cast<char>(letter) + "{text}") + ": here " + effect + swallowed +
                     "; put the text in braces");
            return;
        }
        // There is no return here: a text that runs to the end of the line is often too long as
        // well, and the length checks still apply to it.
        if (piece.argumentEnd == ArgumentEnd::lineEnd)
            warn(lineIndex, piece,
                 "the text of " + command +
                     " has no closing \"}\", so it runs to the end of the line; end it with \"}\"");
        size_t length = piece.argumentLength;
        const uint8_t* text = bytes + piece.argumentStart;
        const std::string shown = std::to_string(shownColumns);
        if (letter == replaceHeaderLetter && length > shownColumns)
            warn(lineIndex, piece,
                 "the header text has " + std::to_string(length) + " characters and the header bar shows " + shown +
                     ": those after the " + shown + "th never show; shorten it to " + shown);
        if (letter == replaceFooterLetter && length > footerKeyListWidth)
            warn(lineIndex, piece,
                 "the footer text has " + std::to_string(length) + " characters and the key list room for " +
                     std::to_string(footerKeyListWidth) + ": from the " + std::to_string(footerKeyListWidth + 1) +
                     "th on it runs into the Row and Col fields, whose numbers are written over it; shorten it to " +
                     std::to_string(footerKeyListWidth));
        // Since the text is longer than the limit, the quote taken just before the limit lies
        // within it. It shows the author where the command is cut off.
        if (letter == runCommandLetter && length > longestCommandText)
            warn(lineIndex, piece,
                 "the DOS command has " + std::to_string(length) + " characters and only the first " +
                     std::to_string(longestCommandText) + " reach DOS: the command that runs ends in " +
                     quoted(text + longestCommandText - quotedRestLength, quotedRestLength) + "; shorten it to " +
                     std::to_string(longestCommandText));
    }

    void checkSearchJump(size_t lineIndex, const MarkupPiece& piece, const uint8_t* bytes, size_t length) {
        // When the field fills exactly at the end of the line, nothing is left over to show as
        // text and there is no warning. The advice is one less than the capacity, so that the
        // closing brace is read before the field is full.
        if (piece.argumentEnd == ArgumentEnd::fieldFull) {
            size_t restStart = piece.start + piece.length;
            if (restStart < length) {
                size_t restLength = length - restStart < quotedRestLength ? length - restStart : quotedRestLength;
                warn(lineIndex, piece,
                     "the search text fills the " + std::to_string(searchFieldCapacity) +
                         " places of the search field, where the viewer stops reading it: the rest of the line from " +
                         quoted(bytes + restStart, restLength) + " on shows as text; shorten the search text to " +
                         std::to_string(searchFieldCapacity - 1) + " characters");
            }
        } else if (piece.argumentEnd == ArgumentEnd::lineEnd) {
            warn(lineIndex, piece,
                 "the search text of \"~/{\" has no closing \"}\", so it runs to the end of the line; end it with "
                 "\"}\"");
        }
        // An empty text must be dealt with before the search, because lineHolds finds it in any
        // line and the check below would then keep silent in a document of two or more lines.
        if (piece.argumentLength == 0) {
            warn(lineIndex, piece,
                 "\"~/{}\" has no text to search for: each time its line is drawn the view moves down one line, "
                 "until the line has left the window; put the text to search for between the braces");
            return;
        }
        // The command's own line holds the text between its braces, so counting that line would
        // make every search look successful.
        if (!foundOutsideLine(bytes + piece.argumentStart, piece.argumentLength, lineIndex))
            warn(lineIndex, piece,
                 "no other line holds the search text " + quoted(bytes + piece.argumentStart, piece.argumentLength) +
                     ", so the jump finds only its own line: it brings this line to the top of the window and "
                     "stays there; check the text, or mark this line with a bookmark instead");
    }

    // The viewer's search: the letters a to z match either case, every other byte only itself.
    bool lineHolds(const TextLine& line, const uint8_t* text, size_t length) const {
        const uint8_t* bytes = bytesOf(line);
        // Adding on the left side, rather than subtracting the length from the line's, keeps the
        // unsigned numbers from wrapping: a text longer than the line gives no round at all and is
        // not found. The raw bytes are compared, so a colour code in the middle of a word keeps
        // the word from matching.
        for (size_t start = 0; start + length <= line.length; ++start) {
            size_t matched = 0;
            while (matched < length && fold(bytes[start + matched]) == fold(text[matched]))
                ++matched;
            if (matched == length)
                return true;
        }
        return false;
    }

    bool foundOutsideLine(const uint8_t* text, size_t length, size_t ownLine) const {
        // ownLine may be an index that no line has, and then no line is left out.
        for (size_t index = 0; index < document.lines.size(); ++index)
            if (index != ownLine && lineHolds(document.lines[index], text, length))
                return true;
        return false;
    }

    void warnOnTopPage(size_t lineIndex, const MarkupPiece& piece) {
        std::string command = commandText(piece.letter);
        std::string below = "move it below line " + std::to_string(topPageLines);
        // The DOS command is worded apart because it does something at each drawing, whereas the
        // others merely cause one more drawing of a page already at the top.
        std::string text =
            piece.letter == runCommandLetter
                ? command +
                      " on the top page runs its DOS command each time the top page is drawn: when the program "
                      "starts, after Home, and whenever the reader comes back to the top; " +
                      below + ", where it runs when the reader gets there"
                : command +
                      " on the top page sends the view to the top while it is there already, so the top page "
                      "is only drawn once more each time; remove it, or " +
                      below + ", where it brings the reader back to the top";
        warn(lineIndex, piece, text);
    }

    void checkBookmarkRequests() {
        // Reports by request, not by digit: two jumps to the same missing bookmark give two notes,
        // each at its own place.
        for (const Request& request : requests) {
            if (markerDigits[request.digit])
                continue;
            std::string digit(1, static_cast<char>('0' + request.digit));
            report(Severity::note, request.lineIndex, request.column,
                   "\"~/" + digit + "\" asks for bookmark " + digit + ", and no \"~#" + digit +
                       "\" marker is in the document, so nothing happens; put \"~#" + digit +
                       "\" where the jump should go");
        }
    }

    // Only a document that has bookmarks tells its reader about the function keys.
    void checkFunctionKeys() {
        // Filled in rising order by the loop, which keyRanges relies on to find the runs. Key 10
        // gives 10 % 10 = 0, the digit of F10.
        std::vector<uint8_t> missing;  // key numbers 1 to 10
        std::vector<std::string> present;
        for (uint8_t key = 1; key <= digitCount; ++key) {
            uint8_t digit = key % digitCount;
            if (markerDigits[digit])
                present.push_back(functionKeyOf(digit) + " (\"~#" + static_cast<char>('0' + digit) + "\")");
            else
                missing.push_back(key);
        }
        // With no markers at all the document makes no use of the function keys, and with all ten
        // there is nothing to say.
        if (missing.empty() || present.empty())
            return;
        bool one = missing.size() == 1;
        found.push_back(Diagnostic{Severity::note, std::nullopt,
                                   keyRanges(missing) + (one ? " finds" : " find") +
                                       " no bookmark: the document has markers only for " + joinedList(present) +
                                       ", so pressing " + (one ? "it" : "the others") +
                                       " does nothing; put \"~#\" and the key's digit (0 for F10) where a key should "
                                       "jump, or tell the reader which keys to use"});
    }

    // Runs of three or more keys in a row as "F2 to F10".
    static std::string keyRanges(const std::vector<uint8_t>& keys) {
        std::vector<std::string> items;
        // Takes one run of neighbouring numbers per round and goes on behind it. For 2, 3, 5, 6, 7
        // the first run is too short and gives "F2" and "F3", the second gives "F5 to F7", and the
        // result is "F2, F3 and F5 to F7". The numbers must rise without repeats.
        for (size_t first = 0; first < keys.size();) {
            size_t last = first;
            while (last + 1 < keys.size() && keys[last + 1] == keys[last] + 1)
                ++last;
            if (last - first >= 2) {
                items.push_back("F" + std::to_string(keys[first]) + " to F" + std::to_string(keys[last]));
            } else {
                for (size_t index = first; index <= last; ++index)
                    items.push_back("F" + std::to_string(keys[index]));
            }
            first = last + 1;
        }
        return joinedList(items);
    }

    void checkStartSettings() {
        if (settings.startBookmark) {
            // A stored character that is no digit is passed over without a note; the range test
            // must come before the subtraction that makes it an index.
            char digit = *settings.startBookmark;
            if (digit >= '0' && digit <= '9' && !markerDigits[static_cast<size_t>(digit - '0')])
                found.push_back(Diagnostic{Severity::note, std::nullopt,
                                           std::string("the stored bookmark ") + digit + " has no \"~#" + digit +
                                               "\" marker in the document, so the first screen stays at the top"});
        }
        if (settings.startSearch && !settings.startSearch->empty()) {
            const std::string& text = *settings.startSearch;
            // Only this many bytes of the text are looked for, though the note quotes the stored
            // text whole.
            size_t length = text.size() < searchTextCapacity ? text.size() : searchTextCapacity;
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
            // The stored search belongs to no line, so the number of lines is passed as its own
            // line and the whole document is searched.
            if (!foundOutsideLine(bytes, length, document.lines.size()))
                found.push_back(Diagnostic{Severity::note, std::nullopt,
                                           "the stored search text " + quoted(text) +
                                               " is in no line of the document, so the first screen stays at the top"});
        }
    }

    // A bookmark jump found in the text, kept until the line checks are over. The column is the
    // byte offset of its tilde in the line, as report() expects it.
    struct Request {
        size_t lineIndex = 0;
        size_t column = 0;
        uint8_t digit = 0;
    };

    // Both inputs are held by reference and must outlive the Linter, as they do in lintDocument,
    // where it lives for a single expression.
    const PreparedDocument& document;
    const LintSettings& settings;
    std::optional<PcCodePage> codePage;
    std::vector<Diagnostic> found;
    // Indexed by the digit's value, so the marker for F10 is at 0.
    std::array<bool, digitCount> markerDigits{};
    std::vector<Request> requests;
};

}  // namespace

// A new Linter for each call means nothing carries over between documents. The result lists the
// findings in line order, then the notes on bookmark jumps, function keys and start settings; it
// is not sorted by severity.
std::vector<Diagnostic> lintDocument(const PreparedDocument& document, const LintSettings& settings) {
    return Linter(document, settings).run();
}

}  // namespace lectern
