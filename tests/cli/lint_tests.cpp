// lectern lint on small documents, one for each thing it checks: the lines it prints, in order, and
// its exit status. Each expected line is the start of what lint prints, up to the words that say
// what the reader will see.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "image/embedded_fixed_part.h"
#include "image/mz_header.h"
#include "tests/cli/end_of_file_document.h"
#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

// Runs lectern on small documents and compares what it prints on standard error. The rows of
// lintCases drive one parameterised test, which lints a document, builds it with the same options
// and matches the finding lines by their beginnings, in order. The LintOutput tests look at the
// printed form itself: quotes, carets, folding and summary. Whether the note on byte 1Ah appears
// depends on the length of the built program, so the table test cuts it out of the text
// afterwards, while the LintOutput tests adjust the document beforehand.
std::string repeated(size_t count, char character) { return std::string(count, character); }

// Enough lines that the ones after them are not on the top page.
std::string pastTheTopPage() {
    std::string lines;
    for (int line = 1; line <= 23; ++line)
        lines += "line " + std::to_string(line) + "\n";
    return lines;
}

// One row of the table, filled by position, so the order of the fields matters. A row that leaves
// out the status expects 0, and one with an empty list of lines expects no finding at all.
struct LintCase {
    const char* name;
    std::string document;
    std::vector<std::string> options;  // after "lint doc.txt"
    // The number of entries must match too. linesOf keeps the line ends, so an entry that ends in
    // a newline fixes the whole line: "1 error" with its newline does not accept "1 error, 8
    // notes", which the bare words would.
    std::vector<std::string> lines;    // the start of each line lint prints
    // Expected of lint and build alike; 0 also means that build must leave a program beside the
    // document.
    int status = 0;
};

// googletest finds this function by argument-dependent lookup, so it must stay in the namespace of
// LintCase. It keeps the messages of a failing case to the row's name instead of a dump of the
// object's bytes.
void PrintTo(const LintCase& testCase, std::ostream* stream) { *stream << testCase.name; }

// The table is built on the first call and lives to the end of the program, so the reference stays
// valid. Places in the expected lines count characters of the source, widths count columns on the
// screen. In LineWiderThanTheScreen the three characters of ~1E take no column, so after 80 x the
// y is character 84 in column 81; on the second line ~~ shows one tilde in column 80, so the z is
// character 82, again in column 81. Rows on a limit often pair a line just past it with one that
// just fits, such as 81 and 80 h.
const std::vector<LintCase>& lintCases() {
    static const std::vector<LintCase> cases = {
        {"CleanMarkup",
         "~1ETitle in yellow~1F, a tilde ~~ and a brace ~{ shown\n"
         "~/H{Header}~/F{Esc=Quit}~/S~/B~/O hidden~/N~/P~/R~/U~/D~/W~/Q\n"
         "a tilde before a blank ~ or a letter ~x shows\n" +
             repeated(80, 'w') + "\n",
         // clang-format off
         {}, {}},
        {"LineWiderThanTheScreen", "~1E" + repeated(80, 'x') + "y\n" + repeated(79, 'x') + "~~z\n", {},
         // clang-format on
         {"doc.txt:1:84: warning: the line is 81 columns wide and the screen shows 80: the reader sees the rest only "
          "by scrolling sideways",
          "doc.txt:2:82: warning: the line is 81 columns wide"}},
        {"LineWiderThanTheViewReaches",
         repeated(1500, 'x') + "\n",
         {},
         {"doc.txt:1:81: warning: the line is 1,500 columns wide and the screen shows 80: the text past column 1,100 "
          "cannot be seen: the view scrolls no further than column 1,020; break the line here"}},
        {"LowerCaseCommandLetter",
         "a ~/h b\n",
         {},
         {"doc.txt:1:3: warning: \"~/h\" is no command and does nothing: commands are the capital letters"}},
        {"UnknownCommandLetter", "~/K\n", {}, {"doc.txt:1:1: warning: \"~/K\" is no command and does nothing"}},
        {"CommandWithoutALetter",
         "text ~/\n",
         {},
         {"doc.txt:1:6: warning: \"~/\" at the end of the line is no command and shows nothing"}},
        {"MissingClosingBrace",
         "~/H{Title\n",
         {},
         {"doc.txt:1:1: warning: the text of \"~/H\" has no closing \"}\", so it runs to the end of the line"}},
        {"MissingOpeningBrace",
         "~/Fkeys\n",
         {},
         {"doc.txt:1:1: warning: \"~/F\" takes its text in braces, as \"~/F{text}\": here the footer's key list goes "
          "blank, and the \"k\" after the letter is swallowed"}},
        // clang-format off
        {"HeaderTextLongerThanTheBar", "~/H{" + repeated(81, 'h') + "}\n~/H{" + repeated(80, 'h') + "}\n", {},
         {"doc.txt:1:1: warning: the header text has 81 characters and the header bar shows 80: those after the 80th never show"}},
        {"FooterTextLongerThanTheKeyList", "~/F{" + repeated(64, 'f') + "}\n~/F{" + repeated(63, 'f') + "}\n", {},
         // clang-format on
         {"doc.txt:1:1: warning: the footer text has 64 characters and the key list room for 63"}},
        {"SearchTextThatFillsTheField",
         "~/{" + repeated(63, 's') + "}\n" + repeated(63, 's') + "\n",
         {},
         {"doc.txt:1:1: warning: the search text fills the 63 places of the search field, where the viewer stops "
          "reading it: the rest of the line from \"}\" on shows as text"}},
        {"CommandLongerThanDosTakes",
         pastTheTopPage() + "~/X{" + repeated(124, 'c') + "}\n",
         {},
         {"doc.txt:24:1: warning: the DOS command has 124 characters and only the first 123 reach DOS"}},
        {"MarkupAfterTheEightiethColumn",
         repeated(80, 'x') + "~1E~/S\n",
         {},
         {"doc.txt:1:81: warning: this colour code stands after the 80th column, where the viewer stops reading the "
          "line: it changes no colour until the reader scrolls sideways",
          "doc.txt:1:84: warning: \"~/S\" stands after the 80th column"}},
        {"ReturnsToTheTopOnTheTopPage",
         "~/T\n" + repeated(21, '\n') + "x~/X{DIR}~/Z\n~/Z\n",
         {},
         {"doc.txt:1:1: warning: \"~/T\" on the top page sends the view to the top while it is there already",
          "doc.txt:23:2: warning: \"~/X\" on the top page runs its DOS command each time the top page is drawn",
          "doc.txt:23:10: warning: \"~/Z\" on the top page"}},
        {"ReturnsToTheTopBelowTheTopPage", pastTheTopPage() + "~/T~/X{DIR}\n", {}, {}},
        {"TildesOfPlainText",
         "dbus (1.14.10-1~deb12u1) bookworm\nin ~/.config/tmux and ~/Desktop/notes\nupstream 2.0~1\n",
         {},
         {"doc.txt:1:16: warning: \"~de\" inside \"(1.14.10-1~deb12u1)\" is a colour code: the reader sees "
          "\"(1.14.10-1b12u1)\", and the text after it in yellow on magenta; if the document is plain text, not "
          "written in the markup, give --plain",
          "doc.txt:2:4: warning: \"~/\" starts a command, and before the path "
          "\"~/.config/tmux\" it is the command \"~/.\", which does nothing, so the reader sees \"config/tmux\"; if "
          "the "
          "document is plain text, not written in the markup, give --plain",
          "doc.txt:2:23: warning: \"~/\" starts a command, and before the path \"~/Desktop/notes\" it "
          "runs the command \"~/D\"; if the document",
          "doc.txt:3:13: warning: this tilde does not show: a tilde and a hex digit start a colour "
          "code, and \"~1\" is none, so the reader sees \"1\"; write \"~~\" to show a tilde; if the document is plain "
          "text"}},
        {"TildesOfPlainTextReadAsPlain",
         "dbus (1.14.10-1~deb12u1) bookworm\nin ~/.config/tmux and ~/Desktop/notes\nupstream 2.0~1\n",
         {"--plain"},
         {}},
        {"TildesThatAreMarkup", "~1Eword~1F, F9~1F. (~1E1 Title~1F) ~/S x~/N\n", {}, {}},
        {"TildeThatVanishes",
         "about ~5 km\n",
         {},
         {"doc.txt:1:7: warning: this tilde does not show: a tilde and a hex digit start a colour code, and \"~5 \" is "
          "none, so the reader sees \"5 \""}},
        {"ColourThatHidesTheText",
         "~77grey on grey ~F7 blinking ~7F fine\n",
         {},
         {"doc.txt:1:1: warning: colour 77h is light grey on light grey: the reader cannot see the text after it",
          "doc.txt:1:17: warning: colour F7h is light grey on light grey"}},
        {"SearchJumpFindingOnlyItsOwnLine",
         "~/{needle}\n~/{Hay}\nsome hay\n",
         {},
         {"doc.txt:1:1: warning: no other line holds the search text \"needle\", so the jump finds only its own line"}},
        {"SearchJumpWithoutText",
         "~/{}\n",
         {},
         {"doc.txt:1:1: warning: \"~/{}\" has no text to search for: each time its line is drawn the view moves down"}},
        // clang-format off
        {"BookmarkRequestWithoutMarker", "~/4 and ~~#4 is no marker\n", {},
         {"doc.txt:1:1: note: \"~/4\" asks for bookmark 4, and no \"~#4\" marker is in the document, so nothing happens"}},
        {"FunctionKeysWithoutMarkers", "~#1 one\n~#2 two ~/2\n~#5 five\n", {},
         // clang-format on
         {"doc.txt: note: F3, F4 and F6 to F10 find no bookmark: the document has markers only for F1 (\"~#1\"), "
          "F2 (\"~#2\") and F5 (\"~#5\"), so pressing the others does nothing"}},
        {"MarkersForEveryKey", "~#1~#2~#3~#4~#5\n~#6~#7~#8~#9~#0 ~/0\n", {}, {}},
        {"StoredBookmarkAndSearchThatFindNothing",
         "text\n",
         {"--bookmark", "5", "--search", "zebra"},
         {"doc.txt: note: the stored bookmark 5 has no \"~#5\" marker in the document, so the first screen stays at "
          "the top",
          "doc.txt: note: the stored search text \"zebra\" is in no line of the document"}},
        {"PlacesCountCharactersOfTheFile", "\xC3\xA9\t~/h\n", {}, {"doc.txt:1:3: warning: \"~/h\" is no command"}},
        {"StoredSaveAsNameThatLeadsElsewhere",
         "text\n",
         {"--save-as", "/root/.bashrc"},
         {"doc.txt: warning: the stored name to save as, \"/root/.bashrc\", is no plain DOS file name (at most eight "
          "characters, a dot and three, with no drive or directory): T then Enter writes the document wherever it "
          "leads; store a name such as DOCUMENT.TXT"}},
        {"StoredSaveAsNamesThatArePlain", "text\n", {"--save-as", "OUT.TXT"}, {}},
        {"StoredSaveAsPrinter", "text\n", {"--save-as", "LPT1"}, {}},
        {"CharacterThatCodePage437CannotHold",
         "ok\n\xE2\x82\xAC 5\n",
         {},
         {"doc.txt:2:1: error: \"\xE2\x82\xAC\" (U+20AC) has no place in code page 437, the PC's character set; write "
          "it "
          "another way, or give --replace",
          "lectern: error: doc.txt: 1 error\n"},
         1},
        // A text in another language is summed up once for each script, with the code page that holds
        // it; its characters are notes that fold after the third.
        {"TextInJapanese",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\n",
         {},
         {"doc.txt:1:1: error: Chinese or Japanese: 8 characters (8 different ones) have no place in code page 437, "
          "the "
          "PC's character set; no DOS code page that lectern builds for holds them: write them another way, or give "
          "--replace to show \"?\" for them",
          "doc.txt:1:1: note: \"\xE6\x97\xA5\" (U+65E5, Chinese or Japanese) has no place in code page 437",
          "doc.txt:1:2: note: \"\xE6\x9C\xAC\" (U+672C, Chinese or Japanese)",
          "doc.txt:1:3: note: \"\xE8\xAA\x9E\" (U+8A9E, Chinese or Japanese)", "doc.txt: note: 5 more like this",
          "lectern: error: doc.txt: 1 error, 8 notes\n"},
         1},
        {"TextInScriptsOtherCodePagesHold",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80\n"       // Привет мир
         "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 \xE2\x82\xAC\n",  // Καλημέρα €
         {"--replace"},
         {"doc.txt:1:1: warning: Cyrillic: 9 characters (7 different ones) have no place in code page 437, the PC's "
          "character set, so they show as \"?\"; try --code-page 866\n",
          "doc.txt:1:1: note: \"\xD0\x9F\" (U+041F, Cyrillic)",
          "doc.txt:1:2: note:", "doc.txt:1:3: note:", "doc.txt: note: 4 more like this",
          "doc.txt:2:1: warning: Greek: 6 characters (6 different ones) have no place in code page 437, the PC's "
          "character set, so they show as \"?\"; try --code-page 737\n",
          "doc.txt:2:1: note:", "doc.txt:2:3: note:", "doc.txt:2:4: note:", "doc.txt: note: 3 more like this",
          "doc.txt:2:10: warning: \"\xE2\x82\xAC\" (U+20AC) has no place in code page 437, the PC's character set, so "
          "it "
          "shows as \"?\""}},
        {"CyrillicForCodePage866",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80\n",
         {"--code-page", "866"},
         {}},
        {"CharacterReplaced",
         "\xE2\x82\xAC 5\n",
         {"--replace"},
         {"doc.txt:1:1: warning: \"\xE2\x82\xAC\" (U+20AC) has no place in code page 437, the PC's character set, so "
          "it "
          "shows as \"?\""}},
        {"HeaderHoldingTheEndOfFileByte",
         documentWithEndOfFileInHeader(),
         {},
         {"lectern: note: doc.EXE: the MZ header holds the byte 1Ah at file offset 02h, so listing the program as "
          "text stops there"}},
        {"OutputNameLongerThanDosTakes",
         "text\n",
         {"-o", "lectern-manual.exe"},
         {"lectern: warning: lectern-manual.exe: DOS names have at most 8 characters before the dot, and "
          "\"lectern-manual\" has 14, so under DOS the program shows up with a shortened name such as LECTER~1.EXE"}},
        {"OutputNameThatIsNoProgram",
         "text\n",
         {"-o", "MANUAL.TXT"},
         {"lectern: warning: MANUAL.TXT: DOS starts only programs whose names end in .EXE or .COM"}},
    };
    // The notes in the rows on scripts count different characters, not occurrences: the Cyrillic
    // line has 9 letters, 7 of them different, so three notes are printed and the fold line says 4
    // more. The Greek line has no note for 2:2, because code page 437 does hold the small alpha;
    // that leaves 6 letters, three printed and 3 more.
    return cases;
}

// Cuts the text after each newline and leaves the newline on its line, so "a\n\nb" gives "a\n",
// "\n" and "b". No line it returns is an empty string, which lets callers read the first character
// without a check; an empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The start moves past the newline just found before the next search, which begins from it.
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start + 1));
    // Reached only when the text does not end in a newline: the rest is kept as a last line
    // without one.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The findings' own lines: without the quoted source lines under them and the closing summary.
std::vector<std::string> findingLinesOf(const std::string& text) {
    std::vector<std::string> lines;
    // Quoted source and caret lines begin with a space. Only the summary of a run without errors
    // begins "lectern: doc.txt: "; the one that says "lectern: error: doc.txt: " passes the
    // filter, which is why rows with status 1 list it as their last line.
    for (const std::string& line : linesOf(text))
        if (line[0] != ' ' && line.rfind("lectern: doc.txt: ", 0) != 0)
            lines.push_back(line);
    return lines;
}

// Adds nothing to the fixture; it only carries the row that GetParam returns.
class LintTest : public ::testing::TestWithParam<LintCase> {};

// The program that lectern build left beside doc.txt, or nothing when it made none.
std::string builtProgram(const ScratchDirectory& scratch) {
    // The program is found as the file that is not doc.txt, since its name varies: doc.EXE by
    // default, or what a row gives with -o. This relies on the work directory holding at most one
    // other file, so it must run after build and before anything else is written there.
    for (const auto& [name, contents] : scratch.files()) {
        if (name != "doc.txt")
            return contents;
    }
    // An empty string holds no 1Ah, so withoutHeaderEndOfFileNote then returns its text unchanged.
    return {};
}

// True for a row that is about the 1Ah note itself. Its note must stay in the text, or the
// expected line would have nothing to match.
bool expectsHeaderNote(const LintCase& testCase) {
    for (const std::string& line : testCase.lines) {
        if (line.find("the MZ header holds the byte 1Ah") != std::string::npos)
            return true;
    }
    return false;
}

// lint runs first, while the work directory holds only doc.txt, so that a file it wrote would show
// in the count. The build that follows serves twice: its messages are compared with those of lint,
// and its program tells whether a 1Ah note was due.
TEST_P(LintTest, PrintsWhatTheReaderWillSeeAndWritesNothing) {
    const LintCase& testCase = GetParam();
    ScratchDirectory scratch;
    scratch.write("doc.txt", testCase.document);
    std::vector<std::string> arguments = {"lint", "doc.txt"};
    arguments.insert(arguments.end(), testCase.options.begin(), testCase.options.end());

    LecternRun run = scratch.lectern(arguments);
    EXPECT_EQ(run.status, testCase.status) << run.errors;
    // Findings go to standard error, and standard output stays empty even when there are some.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(scratch.files().size(), 1u) << "lint writes nothing";

    // lectern build says the same, and makes the executable unless there is an error.
    arguments[0] = "build";
    // Only the first word changes, so build gets the same document and the same options, -o
    // included.
    LecternRun build = scratch.lectern(arguments);
    EXPECT_EQ(build.status, testCase.status);
    // A run with errors is held only to its status and to leaving no program; its text is not
    // compared with that of lint.
    if (testCase.status == 0) {
        EXPECT_EQ(build.errors, run.errors);
    }
    // Two files are doc.txt and the program, one is doc.txt alone.
    EXPECT_EQ(scratch.files().size(), testCase.status == 0 ? 2u : 1u);

    // A copy is trimmed, so that the failure messages below can still show all that lint printed.
    std::string errors = run.errors;
    // This has to wait for the build, since only the finished program shows whether its header
    // holds the byte. The note is cut only when it does, so a note without cause remains as an
    // extra line and fails the count.
    if (!expectsHeaderNote(testCase))
        errors = withoutHeaderEndOfFileNote(errors, builtProgram(scratch));
    std::vector<std::string> printed = findingLinesOf(errors);
    // The loop below indexes the expected lines by the number of printed ones, so the test must
    // stop here when the counts differ.
    ASSERT_EQ(printed.size(), testCase.lines.size()) << run.errors;
    for (size_t index = 0; index < printed.size(); ++index)
        EXPECT_EQ(printed[index].rfind(testCase.lines[index], 0), 0u) << printed[index];
}

// The row's name becomes the end of the test's name, as in LintTest/CleanMarkup after the test
// name proper. googletest therefore needs each name in the table to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Lint, LintTest, ::testing::ValuesIn(lintCases()),
                         [](const ::testing::TestParamInfo<LintCase>& info) { return std::string(info.param.name); });

// Writes the document, with a blank line more when its executable would hold 1Ah in the MZ header:
// the tests of the whole output are not about that note, and a blank line changes no finding.
void writeAvoidingEndOfFileInHeader(const ScratchDirectory& scratch, const std::string& name, std::string text) {
    // The document must be on disk before the probe can be built from it. One blank line is enough
    // to move the header field: it adds its CR LF and a LineTable entry, 4 bytes, so a last page
    // of 1Ah bytes becomes one of 1Eh.
    scratch.write(name, text);
    scratch.lectern({"build", name, "-o", "probe.EXE", "--force"});
    // If the probe build made no program, read gives an empty string, which holds no 1Ah, and the
    // document stays as first written.
    if (headerHoldsEndOfFile(scratch.read("probe.EXE")))
        scratch.write(name, text + "\n");
    // Leaves the directory with the document alone; remove does not fail when there is no such
    // file.
    std::filesystem::remove(scratch.path("probe.EXE"));
}

// The document's own name has 14 characters before the dot, too long for DOS, yet lint says
// nothing about it until -o names an output. The first check wants an entirely empty standard
// error, so a 1Ah note must be kept out beforehand.
TEST(LintOutput, ChecksTheOutputNameOnlyWhenOneIsNamed) {
    ScratchDirectory scratch;
    writeAvoidingEndOfFileInHeader(scratch, "lectern-manual.txt", "text\n");
    EXPECT_EQ(scratch.lectern({"lint", "lectern-manual.txt"}).errors, "");
    // Here the value is joined to -o, while the rows of the table give it as a word of its own, so
    // both spellings are covered.
    LecternRun named = scratch.lectern({"lint", "lectern-manual.txt", "-olectern-manual.exe"});
    EXPECT_EQ(named.errors.rfind("lectern: warning: lectern-manual.exe: DOS names have at most 8 characters", 0), 0u)
        << named.errors;
}

// How lint prints: the quoted line and its caret, findings of a kind folded after the third, the
// summary, -Werror and -w, and colour only when asked for (stderr is a file here).
TEST(LintOutput, PrintsAsCompilersDo) {
    // The tab is character 2, so the command stands at 1:3, but in the quoted line the tab opens
    // to the next stop at eight columns and the tilde is shown in column 9. The caret has to
    // follow the shown column, not the counted one.
    const std::string lowerCase = "a\t~/h b\n";
    const std::string lowerCaseWarning =
        "doc.txt:1:3: warning: \"~/h\" is no command and does nothing: commands are the capital letters B D F H N "
        "O P Q R S T U W X Z, the digits and \"{\"; for the command, write \"~/H\"; to show it as text, write \"~~/h\"";
    struct Case {
        const char* name;
        std::string document;
        std::vector<std::string> options;
        std::string errors;  // the whole of stderr, or its start when it ends in "..."
        int status;
    };
    // The same document runs through most rows, so the differences come from the options: -Werror
    // changes the word and the status, -w leaves nothing to print, and a misspelt colour value is
    // a wrong command line with status 2.
    const Case cases[] = {
        {"caret under the character, the tab opened",
         lowerCase,
         {},
         lowerCaseWarning + "\n"
                            "    1 | a       ~/h b\n"
                            "      |         ^\n"
                            "lectern: doc.txt: 1 warning\n",
         0},
        {"warnings made errors", lowerCase, {"-Werror"}, "doc.txt:1:3: error: \"~/h\" is no command...", 1},
        {"warnings left out", lowerCase, {"-w"}, "", 0},
        // clang-format off
        {"colour asked for", lowerCase, {"--color=always"},
         "\x1b[1mdoc.txt:1:3:\x1b[0m \x1b[1;35mwarning:\x1b[0m \"~/h\"...", 0},
        {"colour refused", lowerCase, {"--color", "never"}, lowerCaseWarning + "...", 0},
        {"colour misspelt", lowerCase, {"--color=sometimes"},
         "lectern: error: option '--color' takes 'auto', 'always' or 'never'...", 2},
        // clang-format on
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new directory for each row, so no file of one row is seen by the next.
        ScratchDirectory scratch;
        writeAvoidingEndOfFileInHeader(scratch, "doc.txt", test.document);
        std::vector<std::string> arguments = {"lint", "doc.txt"};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        LecternRun run = scratch.lectern(arguments);
        EXPECT_EQ(run.status, test.status) << run.errors;
        std::string expected = test.errors;
        // The dots only mark an open end and are cut off both lengths before comparing. The size
        // test keeps the subtraction from wrapping below zero for the empty text of the -w row,
        // which is compared whole.
        if (expected.size() >= 3 && expected.compare(expected.size() - 3, 3, "...") == 0)
            EXPECT_EQ(run.errors.substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3));
        else
            EXPECT_EQ(run.errors, expected);
    }
}

// A line of thousands of columns is quoted as compilers quote one: about 120 columns around the
// finding, "..." where it is cut, the caret still under the character.
TEST(LintOutput, QuotesALongLineOnlyAroundTheFinding) {
    constexpr size_t lineWidth = 2596;
    // The last row puts the command at 2596 - 2 = 2594, so its three characters are the last of
    // the line and nothing may be cut after them. At column 3 the same holds for the text before.
    const struct {
        const char* name;
        size_t column;  // of the "~/h" in the line, from 1
        bool cutBefore;
        bool cutAfter;
    } cases[] = {
        {"near the start", 3, false, true},
        {"in the middle", 1300, true, true},
        {"near the end", lineWidth - 2, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDirectory scratch;
        std::string line = repeated(lineWidth, 'x');
        // Columns count from 1 and string indexes from 0. Three characters replace three, so the
        // line keeps its width.
        line.replace(test.column - 1, 3, "~/h");
        writeAvoidingEndOfFileInHeader(scratch, "doc.txt", line + "\n");
        LecternRun run = scratch.lectern({"lint", "doc.txt"});
        EXPECT_EQ(run.status, 0) << run.errors;
        // The line alone has 2596 characters, so quoting it whole even once would break this
        // limit.
        EXPECT_LT(run.errors.size(), 2000u) << "not the whole line, once for each finding";

        const std::vector<std::string> lines = linesOf(run.errors);
        const std::string place = "doc.txt:1:" + std::to_string(test.column) + ": ";
        // The line is also too wide for the screen, which is a finding of its own, so the wanted
        // one is looked up by its place. The colon and blank that end the place keep column 3 from
        // matching column 30.
        auto finding = std::find_if(lines.begin(), lines.end(),
                                    [&place](const std::string& printed) { return printed.rfind(place, 0) == 0; });
        // The quoted line and the caret line are read next as the two lines after the finding, so
        // all three must exist.
        ASSERT_TRUE(finding != lines.end() && lines.end() - finding >= 3) << run.errors;
        // Drops the newline that linesOf keeps, so that the checks on the last characters see the
        // text itself.
        const std::string quoted = finding[1].substr(0, finding[1].size() - 1);
        const std::string caret = finding[2].substr(0, finding[2].size() - 1);
        ASSERT_EQ(quoted.rfind("    1 | ", 0), 0u) << quoted;
        EXPECT_LT(quoted.size(), 130u) << quoted;
        // Offset 8 is the length of the number and bar asserted above, so the dots are looked for
        // where the quoted text begins.
        EXPECT_EQ(quoted.compare(8, 3, "...") == 0, test.cutBefore) << quoted;
        EXPECT_EQ(quoted.compare(quoted.size() - 3, 3, "...") == 0, test.cutAfter) << quoted;
        ASSERT_EQ(caret.back(), '^');
        // The caret is the last character of its line, so its size less one is its index, and the
        // quoted line must hold the command at the same index. For column 3 with nothing cut that
        // is 8 + 2 = 10.
        EXPECT_EQ(quoted.substr(caret.size() - 1, 3), "~/h") << quoted << "\n" << caret;
        // Quoted and caret lines begin with a space and get the narrow limit; the messages
        // themselves may be longer.
        for (const std::string& printed : lines)
            EXPECT_LT(printed.size(), printed[0] == ' ' ? 130u : 400u) << printed;
    }
}

TEST(LintOutput, CountsWhatItFoldsAndClosesWithASummary) {
    ScratchDirectory scratch;
    // Five findings of one kind and one of another: three are printed, two fold into one line, and
    // the other kind and the summary follow, which makes the six lines expected below.
    writeAvoidingEndOfFileInHeader(scratch, "doc.txt", "~/K\n~/K\n~/K\n~/K\n~/K\n~77grey on grey\n");
    LecternRun run = scratch.lectern({"lint", "doc.txt", "-Werror"});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = findingLinesOf(run.errors);
    ASSERT_EQ(lines.size(), 6u) << run.errors;
    EXPECT_EQ(lines[2].rfind("doc.txt:3:1: error: \"~/K\"", 0), 0u) << lines[2];
    // The fold line stays a note under -Werror, although the two findings it stands for count as
    // errors.
    EXPECT_EQ(lines[3], "doc.txt: note: 2 more like this\n");
    EXPECT_EQ(lines[4].rfind("doc.txt:6:1: error: colour 77h", 0), 0u) << "the next kind after the fold";
    // The summary counts folded findings too: 3 printed, 2 folded and 1 of the other kind are 6.
    EXPECT_EQ(lines[5], "lectern: error: doc.txt: 6 errors\n");
}

}  // namespace
}  // namespace lectern::testing
