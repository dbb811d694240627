// lectern build on documents as people write them: UTF-8, tabs, the stored settings given as
// options, and the inputs it refuses. Each run is the real binary in a scratch directory.

#include <gtest/gtest.h>

#include <functional>

#include "image/layout.h"
#include "image/mz_header.h"
#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

// The bytes of an executable at an image offset.
// Lines of 98 characters, as many as make `size` bytes at least.
std::string linesOfText(size_t size) {
    std::string text;
    // Each round adds 99 bytes, so the result may pass `size` by up to 98: for 600000 it takes
    // 6061 lines, 600039 bytes. A size of 0 gives an empty text.
    while (text.size() < size)
        text += std::string(98, 'x') + "\n";
    return text;
}

// An image offset is larger than the position in the file by imageToFileDistance, so that is taken
// off first. A start past the end of the file makes substr throw std::out_of_range; a file that
// ends early gives fewer than `size` bytes, and the caller's comparison then fails on the length.
std::string imageBytes(const std::string& file, uint16_t offset, size_t size) {
    return file.substr(offset - imageToFileDistance, size);
}

TEST(DocumentBuildTest, UtfEightBuildsIntoTheSameBytesAsItsCodePageTwinAndExtractsBack) {
    ScratchDirectory scratch;
    const std::string utf8 = "╔══╗ Café → ☺ ½ ░▒▓█\n║é ║ ß ▲ ← ¶ §\n╚══╝ ü ⌂ ○\n";
    // The same text with one byte for each character: "é" is 82h, "→" 1Ah, "☺" 01h. The last
    // character, "○", is 09h, the very byte of a tab.
    const std::string twin =
        "\xC9\xCD\xCD\xBB Caf\x82 \x1A \x01 \xAB \xB0\xB1\xB2\xDB\n"
        "\xBA\x82 \xBA \xE1 \x1E \x1B \x14 \x15\n"
        "\xC8\xCD\xCD\xBC \x81 \x7F \x09\n";
    scratch.write("utf8.txt", utf8);
    scratch.write("twin.txt", twin);
    LecternRun fromUtf8 = scratch.lectern({"build", "utf8.txt", "-o", "A.EXE", "--title", "Twins"});
    // "--tabs keep" is needed because the twin's 09h stands for "○": expanded to blanks, it would
    // make the two images differ. Both builds get the same title for the same reason, as the whole
    // files are compared.
    LecternRun fromTwin = scratch.lectern({"build", "twin.txt", "-o", "B.EXE", "--title", "Twins", "--tabs", "keep"});
    ASSERT_EQ(fromUtf8.status, 0) << fromUtf8.errors;
    ASSERT_EQ(fromTwin.status, 0) << fromTwin.errors;
    EXPECT_EQ(withoutHeaderEndOfFileNote(fromUtf8.errors, scratch.read("A.EXE")), "");
    EXPECT_EQ(scratch.read("A.EXE"), scratch.read("B.EXE"));

    // Both line-end forms of UTF-8 build the same executable again.
    std::string withCrLf;
    for (char character : utf8)
        withCrLf += character == '\n' ? std::string("\r\n") : std::string(1, character);
    // One way to extract the document as UTF-8, and the exact text that must come back.
    struct Form {
        std::vector<std::string> options;
        std::string text;
    };
    for (const Form& form : {Form{{"--utf-8"}, utf8}, Form{{"--utf-8", "--crlf"}, withCrLf}}) {
        std::vector<std::string> arguments = {"extract", "A.EXE", "-o", "back.txt"};
        arguments.insert(arguments.end(), form.options.begin(), form.options.end());
        LecternRun extracted = scratch.lectern(arguments);
        EXPECT_EQ(extracted.status, 0) << extracted.errors;
        EXPECT_EQ(scratch.read("back.txt"), form.text) << form.options.back();
        // The second round finds the C.EXE of the first already there, hence --force.
        EXPECT_EQ(scratch.lectern({"build", "back.txt", "-o", "C.EXE", "--title", "Twins", "--force"}).status, 0);
        EXPECT_EQ(scratch.read("C.EXE"), scratch.read("A.EXE")) << form.options.back();
        // The extract above is not given --force, so each round starts without a back.txt; nor can
        // a round then pass on the text that the one before it left.
        std::filesystem::remove(scratch.path("back.txt"));
    }
    EXPECT_EQ(scratch.lectern({"extract", "A.EXE", "--crlf"}).status, 2) << "--crlf without --utf-8";
    // Without --utf-8 the stored code page bytes come out as they are: four box characters and the
    // blank.
    EXPECT_EQ(scratch.lectern({"extract", "B.EXE"}).output.substr(0, 5), "\xC9\xCD\xCD\xBB ");
}

TEST(DocumentBuildTest, UnconvertibleCharacterStopsTheBuildNamingItsLineAndColumn) {
    ScratchDirectory scratch;
    // The column in the message counts characters, the tab as one: 1 + 13 before the sign makes it
    // column 15. The caret goes by what is shown, with the tab as eight blanks, and so stands
    // after 8 + 13 = 21 columns of text.
    scratch.write("doc.txt", "Price list\n\tthe price: 5 \xE2\x82\xAC\n");  // the euro sign: a tab and 13 before it
    LecternRun refused = scratch.lectern({"build", "doc.txt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors,
              "doc.txt:2:15: error: \"\xE2\x82\xAC\" (U+20AC) has no place in code page 437, the PC's character set; "
              "write it another way, or give --replace to show \"?\" for it\n"
              "    2 |         the price: 5 \xE2\x82\xAC\n"
              "      |                      ^\n"
              "lectern: error: doc.txt: 1 error, so no executable was written\n");
    // Only doc.txt is there, so the refused build left no executable under any name.
    EXPECT_EQ(scratch.files().size(), 1u);

    LecternRun replaced = scratch.lectern({"build", "doc.txt", "--replace"});
    EXPECT_EQ(replaced.status, 0) << replaced.errors;
    // rfind with position 0 can match only at the very start, so this tests for a prefix and lets
    // more text follow. The place is the same as in the error; only the severity changes.
    EXPECT_EQ(replaced.errors.rfind("doc.txt:2:15: warning: ", 0), 0u) << replaced.errors;
    EXPECT_EQ(scratch.lectern({"extract", "doc.EXE"}).output, "Price list\r\n        the price: 5 ?\r\n");
}

TEST(DocumentBuildTest, TabsAreExpandedToTheColumnsShownAroundColourCodes) {
    const std::string document = "~1E\tyellow~1F\tback\n~~\t~#1x\tmarked\n";
    // Colour codes take no column and "~~" takes one. With stops every 8, the first tab gives 8
    // blanks, "yellow" ends at column 14 and its tab gives 2; after "~~" a tab gives 7, and "x" at
    // column 8 is followed by 7 more. With stops every 4 these are 4, 2, 3 and 3.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "~1E        yellow~1F  back\r\n~~       ~#1x       marked\r\n"},
        {{"--tabs", "4"}, "~1E    yellow~1F  back\r\n~~   ~#1x   marked\r\n"},
        {{"--tabs", "keep"}, "~1E\tyellow~1F\tback\r\n~~\t~#1x\tmarked\r\n"},
        // A named character set keeps the default tab stops.
        {{"--encoding", "latin1"}, "~1E        yellow~1F  back\r\n~~       ~#1x       marked\r\n"},
    };
    for (const auto& [options, stored] : cases) {
        // Options are either empty or a name with its value; a case with a name alone would read
        // past the end here.
        SCOPED_TRACE(options.empty() ? "default" : options[0] + " " + options[1]);
        // A fresh directory for each case, so that no build meets the doc.EXE of the case before.
        ScratchDirectory scratch;
        scratch.write("doc.txt", document);
        std::vector<std::string> arguments = {"build", "doc.txt"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        LecternRun build = scratch.lectern(arguments);
        ASSERT_EQ(build.status, 0) << build.errors;
        EXPECT_EQ(scratch.lectern({"extract", "doc.EXE"}).output, stored);
    }
}

TEST(DocumentBuildTest, ReplacedCharactersOfOptionTextsAreSaidToo) {
    ScratchDirectory scratch;
    scratch.write("doc.txt", "text\n");
    LecternRun build = scratch.lectern({"build", "doc.txt", "--replace", "--title", "5 \xE2\x82\xAC"});
    EXPECT_EQ(build.status, 0) << build.errors;
    // An option's text has no line or column, so the warning names the option instead. Only the
    // start of stderr is compared, as further notes may follow.
    EXPECT_EQ(build.errors.rfind("lectern: warning: option '--title': \"\xE2\x82\xAC\" (U+20AC) has no place in code "
                                 "page 437, the PC's character set, so it shows as \"?\"\n",
                                 0),
              0u)
        << build.errors;
}

// The length of storedBytes decides how many bytes are compared, so a case may check just the
// start of a longer item. The first of the options names the case in a failure.
struct OptionCase {
    std::vector<std::string> options;
    uint16_t offset;
    std::string storedBytes;
    std::string infoLine;  // as lectern info shows it
};

TEST(DocumentBuildTest, EveryOptionLandsAtItsItemAndShowsInInfo) {
    // What follows the key list in the footer. The --footer case expects it right behind the
    // padded list, which shows that the option leaves it alone.
    const std::string footerRest = "Row=0000,Col=000 ";
    // Numbers are stored low byte first: column 296 is 0128h, so 28h 01h. A text field starts with
    // its capacity: 3Fh is 63, then "needle" and 57 NULs fill those 63 bytes. The bookmark is
    // stored as the character "7", 37h, not as the number. The footer's 11 counts code page bytes,
    // where each arrow takes one, not the three of UTF-8.
    const std::vector<OptionCase> cases = {
        {{"--colour", "4e"}, LECTERN_IMAGE_OFFSET(textAttribute), "\x4E", "textAttribute          4Eh"},
        {{"--colour", "F0"}, LECTERN_IMAGE_OFFSET(textAttribute), "\xF0", "textAttribute          F0h"},
        {{"--direct-video"}, LECTERN_IMAGE_OFFSET(flags.directVideo), "\x01", "directVideo            01h"},
        {{"--restrict-keys"}, LECTERN_IMAGE_OFFSET(flags.keysRestricted), "\x01", "keysRestricted         01h"},
        {{"--auto-scroll", "forward"},
         LECTERN_IMAGE_OFFSET(flags.pendingMotion),
         "\x01",
         "pendingMotion          01h (auto-scroll forward)"},
        {{"--auto-scroll", "backward"},
         LECTERN_IMAGE_OFFSET(flags.pendingMotion),
         "\xFF",
         "pendingMotion          FFh (auto-scroll backward)"},
        // clang-format off
        {{"--bookmark", "7"}, LECTERN_IMAGE_OFFSET(flags.pendingBookmark), "7", "pendingBookmark        37h (bookmark 7)"},
        {{"--search", "needle"}, LECTERN_IMAGE_OFFSET(flags.pendingSearch), "\x01", "pendingSearch          01h"},
        {{"--search", "needle"}, LECTERN_IMAGE_OFFSET(searchField), "\x3F" "needle" + std::string(57, '\0'),
         "searchField            \"needle\" (capacity 63)"},
        {{"--search", "Stra\xC3\x9F" "e"}, LECTERN_IMAGE_OFFSET(searchField), "\x3F" "Stra\xE1" "e\0",
         "searchField            \"Stra\xC3\x9F" "e\""},
        {{"--column", "296"}, LECTERN_IMAGE_OFFSET(columnOffset), "\x28\x01", "columnOffset           296"},
        {{"--save-as", "A:\\OUT.TXT"}, LECTERN_IMAGE_OFFSET(fileNameField), "\x40" "A:\\OUT.TXT\0",
         // clang-format on
         "fileNameField          \"A:\\\\OUT.TXT\" (capacity 64)"},
        {{"--footer", "Esc=Quit \xE2\x86\x91\xE2\x86\x93"},
         LECTERN_IMAGE_OFFSET(footerText),
         "Esc=Quit \x18\x19" + std::string(footerKeyListWidth - 11, ' ') + footerRest,
         "footer key list        \"Esc=Quit \xE2\x86\x91\xE2\x86\x93    "},
        {{"--insert-mode"}, LECTERN_IMAGE_OFFSET(insertMode), "\x01", "insertMode             01h"},
        {{"--title", "Caf\xC3\xA9"},
         static_cast<uint16_t>(LECTERN_IMAGE_OFFSET(headerText) + 38),
         "Caf\x82",
         "headerText             38 NULs, \"Caf\xC3\xA9\", 39 NULs"},
    };
    for (const OptionCase& testCase : cases) {
        SCOPED_TRACE(testCase.options[0]);
        ScratchDirectory scratch;
        // The document holds both texts that the --search cases look for. The literal is split
        // before the "e" because a hex escape takes in every hex digit that follows it.
        scratch.write("doc.txt",
                      "a needle and Stra\xC3\x9F"
                      "e\n");
        std::vector<std::string> arguments = {"build", "doc.txt"};
        arguments.insert(arguments.end(), testCase.options.begin(), testCase.options.end());
        LecternRun build = scratch.lectern(arguments);
        ASSERT_EQ(build.status, 0) << build.errors;
        std::string file = scratch.read("doc.EXE");
        EXPECT_EQ(imageBytes(file, testCase.offset, testCase.storedBytes.size()), testCase.storedBytes);
        LecternRun info = scratch.lectern({"info", "doc.EXE"});
        ASSERT_EQ(info.status, 0) << info.errors;
        EXPECT_NE(info.output.find(testCase.infoLine), std::string::npos) << testCase.infoLine << "\n" << info.output;
    }
}

TEST(DocumentBuildTest, InfoShowsTextsAsGlyphsAndWithRawAsEscapedBytes) {
    ScratchDirectory scratch;
    scratch.write("doc.txt", "text\n");
    ASSERT_EQ(scratch.lectern({"build", "doc.txt", "--title", "Caf\xC3\xA9 \xE2\x86\x91"}).status, 0);
    EXPECT_NE(
        scratch.lectern({"info", "doc.EXE"}).output.find("  title                  \"Caf\xC3\xA9 \xE2\x86\x91\"\n"),
        std::string::npos);
    // With --raw the output holds a real backslash and hex digits: "é" is stored as 82h and "↑" as
    // 18h.
    EXPECT_NE(
        scratch.lectern({"info", "doc.EXE", "--raw"}).output.find("  title                  \"Caf\\x82 \\x18\"\n"),
        std::string::npos);
}

struct RefusedCase {
    // This becomes part of the test's name, so it must be unique in the list and made of letters
    // and digits.
    const char* name;
    std::string document;
    std::vector<std::string> arguments;
    // 2 when an option's value is refused, 1 when the document is.
    int status;
    std::string message;  // the start of stderr
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedCase. Without it a case would be printed as a dump of the object's bytes.
void PrintTo(const RefusedCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class RefusedBuildTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedBuildTest, SaysWhyAndLeavesNothingBehind) {
    const RefusedCase& testCase = GetParam();
    ScratchDirectory scratch;
    scratch.write("doc.txt", testCase.document);
    // Taken after doc.txt is written, so that any difference later comes from the run itself. The
    // file is there even in the case that names none.txt.
    const auto before = scratch.files();
    LecternRun run = scratch.lectern(testCase.arguments);
    EXPECT_EQ(run.status, testCase.status);
    EXPECT_EQ(run.errors.rfind(testCase.message, 0), 0u) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(scratch.files(), before);
}

// UnconvertibleAndTooLong puts the sign after 70000 characters, at column 70001, and expects the
// conversion error first on stderr. UtfEightTooLargeOnceConverted ends in an "é" so that it is not
// plain ASCII, and still has over 600000 bytes after conversion.
const std::vector<RefusedCase>& refusedCases() {
    static const std::vector<RefusedCase> cases = {
        // clang-format off
        {"UnknownEncoding", "text\n", {"build", "doc.txt", "--encoding", "klingon"}, 2,
         "lectern: error: option '--encoding' takes 'auto', 'utf-8', 'cp437' or a character set that iconv knows "
         "('iconv --list' lists them), and this system's iconv does not know 'klingon'\nusage: lectern build DOC"},
        {"TabWidthZero", "text\n", {"build", "doc.txt", "--tabs", "0"}, 2,
         "lectern: error: option '--tabs' takes a tab width from 1 to 80, or 'keep'\n"},
        {"TabWidthThatIsNoNumber", "text\n", {"lint", "doc.txt", "--tabs", "wide"}, 2,
         "lectern: error: option '--tabs' takes a tab width from 1 to 80, or 'keep'\nusage: lectern lint DOC"},
        {"CodePage437TextReadAsUtf8", "caf\x82\n", {"build", "doc.txt", "--encoding", "utf-8"}, 1,
         "doc.txt:1:4: error: the byte 82h is not UTF-8; if the document is in code page 437, give --encoding cp437\n"
         "    1 | caf?\n"
         "      |    ^\n"
         "lectern: error: doc.txt: 1 error, so no executable was written\n"},
        {"TitleThatCodePage437CannotHold", "text\n", {"build", "doc.txt", "--title", "5 \xE2\x82\xAC"}, 2,
         "lectern: error: option '--title': \"\xE2\x82\xAC\" (U+20AC) has no place in code page 437"},
        {"UnconvertibleAndTooLong", std::string(70000, 'x') + "\xE2\x82\xAC\n", {"build", "doc.txt"}, 1,
         "doc.txt:1:70001: error: \"\xE2\x82\xAC\" (U+20AC) has no place in code page 437"},
        {"UtfEightTooLargeOnceConverted", linesOfText(600000) + "\xC3\xA9\n", {"build", "doc.txt"}, 1,
         "lectern: error: doc.txt: the document is too large: its text and LineTables take "},
        {"LintOnAMissingDocument", "", {"lint", "none.txt"}, 1,
         // clang-format on
         "lectern: error: none.txt: cannot open it: No such file or directory\n"},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(DocumentBuild, RefusedBuildTest, ::testing::ValuesIn(refusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DocumentBuildTest, UtfEightLargerThanTheRoomBuildsWhenItsCodePageTextFits) {
    ScratchDirectory scratch;
    std::string line;
    for (int box = 0; box < 20; ++box)
        line += "\xE2\x94\x80";  // "─": three bytes in UTF-8, one in the image
    std::string document;
    // A line is 20 * 3 + 1 = 61 bytes, so the loop stops after 1148 lines, at 70028 bytes of
    // UTF-8. In the code page a line is 20 bytes and its line end, 25256 bytes in all with CR LF.
    // A size check made on the UTF-8 text instead of the converted one would show here.
    while (document.size() < 70000)
        document += line + "\n";
    scratch.write("doc.txt", document);
    LecternRun build = scratch.lectern({"build", "doc.txt"});
    EXPECT_EQ(build.status, 0) << build.errors;
    EXPECT_EQ(withoutHeaderEndOfFileNote(build.errors, scratch.read("doc.EXE")), "");
}

}  // namespace
}  // namespace lectern::testing
