// Preparing a document for the image: code page 437 and UTF-8, the control range's symbols, tab
// stops counted in shown columns, and the places in the file that the prepared bytes come from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/pc_code_page.h"
#include "text/prepared_document.h"

namespace lectern::testing {
namespace {

// The tests hand short byte strings to prepareDocument and compare the text, positions and
// diagnostics that come back. A file goes in through prepared(), which reports a failed call as a
// test failure, while complaints about single characters stay in the Preparation's diagnostics for
// the test to look at. textOf() gives the prepared text as code page bytes with CR LF line ends,
// so expected values are spelled in those bytes and not in UTF-8. The code page itself and
// codePageTextOf, the conversion without a document around it, are called directly.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// GoogleTest's ASSERT macros need a void function, so a failed call is recorded with EXPECT_FALSE
// and the test goes on with an empty Preparation. Characters that have no place in the code page
// do not make the call fail, even when they are refused: they arrive as diagnostics of severity
// error, which a test must check for itself.
Preparation prepared(const std::string& file, const PreparationOptions& options = {}) {
    Result<Preparation> preparation = prepareDocument(bytesOf(file), options);
    EXPECT_FALSE(preparation.isError()) << (preparation.isError() ? preparation.error().fault : "");
    return preparation.isError() ? Preparation{} : preparation.value();
}

// The string holds raw code page bytes: "é" is the single byte 82h in it.
std::string textOf(const Preparation& preparation) {
    return std::string(preparation.document.text.begin(), preparation.document.text.end());
}

TEST(CodePageTest, EveryByteButTheLineEndsGoesToItsGlyphAndBack) {
    Result<PcCodePage> opened = PcCodePage::open();
    // An assertion that ends the test, since value() below has nothing to give when opening
    // failed.
    ASSERT_FALSE(opened.isError()) << opened.error().fault;
    const PcCodePage& codePage = opened.value();
    // The counter is wider than a byte on purpose: a uint8_t would wrap from FFh to 0 and the loop
    // would not end.
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        char32_t glyph = codePage.codePointOf(static_cast<uint8_t>(byte));
        // 0Dh and 0Ah are left out of the round trip because their glyphs, ♪ and ◙, cannot be
        // turned back into bytes: in a text these two bytes end a line.
        if (byte == 0x0D || byte == 0x0A) {
            EXPECT_EQ(glyph, byte) << "line ends stay line ends";
            continue;
        }
        // Going back to the same byte for the other 254 values also shows that no two of them
        // share a glyph.
        Result<uint8_t, CharacterFault> back = codePage.byteOf(glyph);
        ASSERT_FALSE(back.isError());
        EXPECT_EQ(back.value(), byte);
    }
    // The PC's own symbols, not the controls iconv would give.
    EXPECT_EQ(codePage.codePointOf(0x01), U'☺');
    EXPECT_EQ(codePage.codePointOf(0x1A), U'→');
    EXPECT_EQ(codePage.codePointOf(0x7F), U'⌂');
    EXPECT_EQ(codePage.codePointOf(0xC9), U'╔');
    // The two faults are kept apart: ◙ and ♪ are in the code page, at 0Ah and 0Dh, but a text
    // cannot hold them there, while € is not in code page 437 at all.
    EXPECT_EQ(codePage.byteOf(U'◙').error(), CharacterFault::lineEnd);
    EXPECT_EQ(codePage.byteOf(U'♪').error(), CharacterFault::lineEnd);
    EXPECT_EQ(codePage.byteOf(U'€').error(), CharacterFault::noPlace);
}

TEST(EncodingTest, UtfEightBecomesTheCodePageTwin) {
    const std::string utf8 = "┌──┐ Café → ☺ ½\n│é │ ß ▲ ○\n└──┘ ü ¶ §\n";
    // The same three lines byte for byte, with LF turned into CR LF. The 09h in the second line is
    // the circle "○", which has the code that a tab has in ASCII.
    const std::string twin =
        "\xDA\xC4\xC4\xBF Caf\x82 \x1A \x01 \xAB\r\n\xB3\x82 \xB3 \xE1 \x1E \x09\r\n\xC0\xC4\xC4\xD9 \x81 \x14 "
        "\x15\r\n";
    Preparation fromUtf8 = prepared(utf8);
    EXPECT_EQ(fromUtf8.document.encoding, Encoding::utf8);
    EXPECT_TRUE(fromUtf8.diagnostics.empty());
    EXPECT_EQ(textOf(fromUtf8), twin) << "the circle is a symbol, not a tab to expand";
    // In code page 437 the byte 09h is a tab the author typed: kept, the twin reads back as it is.
    Preparation fromTwin = prepared(twin, {Encoding::automatic, Unconvertible::refuse, std::nullopt, {}});
    // DAh opens a two-byte sequence in UTF-8, but the C4h after it is no continuation byte, so the
    // twin cannot be taken for UTF-8. The std::nullopt passed as tab width is what keeps 09h; with
    // a width it would be expanded to blanks.
    EXPECT_EQ(fromTwin.document.encoding, Encoding::codePage437);
    EXPECT_EQ(textOf(fromTwin), twin);
}

TEST(EncodingTest, AutomaticTakesOnlyValidUtfEightBeyondAsciiAsUtfEight) {
    struct Case {
        const char* name;
        std::string file;
        bool readAsUtf8;
    };
    // The last two rows have the shape of UTF-8 but break its rules: C0h AFh spells "/" in two
    // bytes where one is enough, and EDh A0h 80h encodes the surrogate U+D800. Plain ASCII is
    // valid UTF-8 too, yet is expected not to be reported as such.
    const std::vector<Case> cases = {
        {"plain ASCII", "plain\n", false},
        {"UTF-8", "caf\xC3\xA9\n", true},
        {"a code page 437 byte", "caf\x82\n", false},
        {"UTF-8 with one stray byte", "caf\xC3\xA9 \xE9\n", false},
        {"an overlong spelling", "\xC0\xAF\n", false},
        {"a surrogate", "\xED\xA0\x80\n", false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Only the yes or no is compared, so a row with false does not say which other encoding
        // was taken.
        EXPECT_EQ(prepared(testCase.file).document.encoding == Encoding::utf8, testCase.readAsUtf8);
    }
}

TEST(EncodingTest, ByteOrderMarkIsDroppedAndColumnsStartAfterIt) {
    Preparation preparation = prepared(
        "\xEF\xBB\xBF"
        "caf\xC3\xA9\n");
    EXPECT_EQ(textOf(preparation), "caf\x82\r\n");
    // Byte 3 of the text is 82h, after "c", "a" and "f" in columns 1 to 3. If the mark counted as
    // a character the column would be 5, and if columns counted the file's bytes it would be 7.
    EXPECT_EQ(preparation.document.positionOf(3).column, 4u);
}

TEST(EncodingTest, UnconvertibleCharactersAreErrorsAtTheirPlaceOrQuestionMarks) {
    const std::string file =
        "first\nab\xE4\xB8\xAD"
        "c\xE2\x82\xAC \xE4\xB8\xAD\n\xE2\x97\x99\n";  // 中 € 中 / ◙
    Preparation refused = prepared(file);
    // Four characters are refused but three diagnostics come back: the second 中 is folded into the
    // first one's, which gives the place where it first stood and says how often it comes again.
    ASSERT_EQ(refused.diagnostics.size(), 3u);
    struct Expected {
        uint32_t line;
        uint32_t column;
        const char* phrase;
    };
    const Expected expected[] = {
        {2, 3, "\"\xE4\xB8\xAD\" (U+4E2D) has no place in code page 437"},
        {2, 5, "(U+20AC)"},
        {3, 1, "symbol for a byte that ends a line"},
    };
    for (size_t index = 0; index < 3; ++index) {
        const Diagnostic& diagnostic = refused.diagnostics[index];
        EXPECT_EQ(diagnostic.severity, Severity::error);
        // The position is optional, so this must end the test before the lines below follow it.
        ASSERT_TRUE(diagnostic.position);
        EXPECT_EQ(diagnostic.position->line, expected[index].line);
        EXPECT_EQ(diagnostic.position->column, expected[index].column);
        // The phrases are fragments, so the wording around them may change without breaking the
        // test.
        EXPECT_NE(diagnostic.text.find(expected[index].phrase), std::string::npos) << diagnostic.text;
    }
    EXPECT_NE(refused.diagnostics[0].text.find("1 more time"), std::string::npos) << refused.diagnostics[0].text;

    Preparation replaced = prepared(file, {Encoding::automatic, Unconvertible::replace, defaultTabWidth, {}});
    // A replaced character gives one question mark, not one for each of its bytes. ◙ gets one as
    // well: its own code, 0Ah, would end the line.
    EXPECT_EQ(textOf(replaced), "first\r\nab?c? ?\r\n?\r\n");
    ASSERT_EQ(replaced.diagnostics.size(), 3u);
    // The same three diagnostics are made as for refusal; replacing only lowers them from errors
    // to warnings.
    EXPECT_EQ(replaced.diagnostics[0].severity, Severity::warning);
}

TEST(EncodingTest, BytesThatAreNotUtfEightAreErrorsOnlyWhenUtfEightIsAskedFor) {
    Preparation asked = prepared("ok\ncaf\xE9\n", {Encoding::utf8, Unconvertible::refuse, defaultTabWidth, {}});
    ASSERT_EQ(asked.diagnostics.size(), 1u);
    EXPECT_EQ(asked.diagnostics[0].position->line, 2u);
    EXPECT_EQ(asked.diagnostics[0].position->column, 4u);
    // The message names the byte in hexadecimal, since there is no decoded character to quote.
    EXPECT_NE(asked.diagnostics[0].text.find("E9h is not UTF-8"), std::string::npos);
}

// Each small file is read as the encoding it is in; a guess is said in one note at the first byte
// from 80h up, with the names to give --encoding, and what is certain (UTF-8, a UTF-16 byte order
// mark, plain ASCII) needs none.
TEST(EncodingTest, AutomaticReadingTellsEncodingsApartAndSaysWhichItTook) {
    // characterSet is filled only in rows whose encoding is Encoding::named, and `at` is compared
    // only when there is a note.
    struct Case {
        const char* name;
        std::string file;
        Encoding read;
        std::string characterSet;
        std::string text;  // as the image holds it
        const char* note;  // the start of its text, none for no note
        SourcePosition at;
    };
    // Literals are split where a letter from a to f follows a hex escape, as in "\x87" "ais", or
    // the compiler would read it as part of the number. The UTF-16 row gives its length of 8
    // because the string constructor would otherwise stop at the first zero byte. In the Latin-9
    // row A4h and BDh are € and œ, neither of them in code page 437, hence two question marks; the
    // 22 bytes of Shift JIS are 11 characters and give 11.
    const std::vector<Case> cases = {
        {"UTF-8", "caf\xC3\xA9\n", Encoding::utf8, "", "caf\x82\r\n", nullptr, {}},
        // clang-format off
        {"UTF-16 with its mark", std::string("\xFF\xFE" "c\0\xE9\0\n\0", 8), Encoding::named, "UTF-16", "c\x82\r\n", nullptr, {}},
        {"Latin-1", "ok\nFran\xE7ois \xE9t\xE9\n", Encoding::named, "ISO-8859-1", "ok\r\nFran\x87ois \x82t\x82\r\n",
         "the file is not UTF-8 and reads as Latin-1 (ISO-8859-1) (the byte E7h here is \"\xC3\xA7\"), so it is taken "
         "as that; if it is in another character set, give --encoding cp1252, latin9, cp437",
         {2, 5}},
        {"cp1252 with curly quotes", "He said \x93no\x94 and didn\x92t.\n", Encoding::named, "WINDOWS-1252",
         "He said \"no\" and didn't.\r\n", "the file is not UTF-8 and reads as Windows Western (cp1252)", {1, 9}},
        {"Latin-9 with the euro sign", "Le prix: 5 \xA4, \xBDuvre, caf\xE9.\n", Encoding::named, "ISO-8859-15",
         "Le prix: 5 ?, ?uvre, caf\x82.\r\n", "the file is not UTF-8 and reads as Latin-9 (ISO-8859-15) (the byte A4h here is "
         "\"\xE2\x82\xAC\")", {1, 12}},
        {"code page 437 box drawing", "\xC9\xCD\xCD\xCD\xBB\n\xBA x \xBA\n\xC8\xCD\xCD\xCD\xBC\n", Encoding::codePage437, "",
         "\xC9\xCD\xCD\xCD\xBB\r\n\xBA x \xBA\r\n\xC8\xCD\xCD\xCD\xBC\r\n",
         "the file is not UTF-8 and reads as code page 437, the PC's character set (the byte C9h here is \"\xE2\x95\x94\")",
         {1, 1}},
        {"code page 437 accents", "Fran\x87" "ais: cr\x82" "er, \x88tre\n", Encoding::codePage437, "",
         "Fran\x87" "ais: cr\x82" "er, \x88tre\r\n", "the file is not UTF-8 and reads as code page 437", {1, 5}},
        // Its trail bytes are ASCII letters, beside which the lead bytes would look like code page 437's.
        {"Shift JIS", "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42\n",
         Encoding::named, "SHIFT_JIS", "???????????\r\n",
         "the file is not UTF-8 and reads as SHIFT_JIS (the byte 93h), so it is taken as that", {1, 1}},
        // clang-format on
        {"plain ASCII", "plain\n", Encoding::codePage437, "", "plain\r\n", nullptr, {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Unconvertible::replace lets the rows with characters outside code page 437 yield a text
        // that can be compared.
        Preparation guessed =
            prepared(testCase.file, {Encoding::automatic, Unconvertible::replace, defaultTabWidth, {}});
        EXPECT_EQ(guessed.document.encoding, testCase.read);
        EXPECT_EQ(guessed.document.characterSet, testCase.characterSet);
        EXPECT_EQ(textOf(guessed), testCase.text);
        if (!testCase.note) {
            EXPECT_TRUE(guessed.diagnostics.empty());
            continue;
        }
        ASSERT_FALSE(guessed.diagnostics.empty());
        // The note on the guess is expected ahead of the diagnostics about single characters,
        // whatever their place in the file.
        const Diagnostic& note = guessed.diagnostics[0];
        EXPECT_EQ(note.severity, Severity::note);
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(note.text.rfind(testCase.note, 0), 0u) << note.text;
        ASSERT_TRUE(note.position);
        EXPECT_EQ(note.position->line, testCase.at.line);
        EXPECT_EQ(note.position->column, testCase.at.column);
        // Further diagnostics are allowed, such as the warnings for question marks in the Latin-9
        // row, but none may repeat the guess.
        for (size_t index = 1; index < guessed.diagnostics.size(); ++index)
            EXPECT_EQ(guessed.diagnostics[index].text.find("reads as"), std::string::npos) << "one note for the guess";
    }
}

// Code page 437 text for an image of another code page is converted to that page, whether the file
// is said to be code page 437 or found to be: "¢" is 9Bh in one and BDh in code page 850, where 9Bh
// is "ø".
TEST(EncodingTest, CodePage437TextIsConvertedForAnotherCodePage) {
    // The box characters and "ç" (87h) have the same codes in both pages, so only the last
    // character, 9Bh, shows whether the conversion took place.
    const std::string file =
        "\xC9\xCD\xCD\xCD\xBB Fran\x87"
        "ais \x9B\n";
    for (Encoding encoding : {Encoding::codePage437, Encoding::automatic}) {
        // The fields are set one by one so that the tab width and the treatment of unconvertible
        // characters keep their defaults.
        PreparationOptions options;
        options.encoding = encoding;
        options.codePage = DosCodePage::cp850;
        Preparation preparation = prepared(file, options);
        EXPECT_EQ(textOf(preparation),
                  "\xC9\xCD\xCD\xCD\xBB Fran\x87"
                  "ais \xBD\r\n");
        EXPECT_EQ(preparation.document.codePage, DosCodePage::cp850);
        bool guessed = encoding == Encoding::automatic;
        // The text must come out the same on both passes; only the automatic one adds a
        // diagnostic, the note on its guess.
        ASSERT_EQ(preparation.diagnostics.size(), guessed ? 1u : 0u);
        if (guessed) {
            EXPECT_EQ(preparation.diagnostics[0].text.rfind("the file is not UTF-8 and reads as code page 437", 0), 0u)
                << preparation.diagnostics[0].text;
        }
    }
}

// An encoding that is said is not guessed, and says nothing.
TEST(EncodingTest, GuessesNeedNoNoteWhenTheEncodingIsSaid) {
    for (Encoding said : {Encoding::codePage437, Encoding::utf8})
        EXPECT_FALSE(prepared("ASCII only\n", {said, Unconvertible::refuse, defaultTabWidth, {}}).diagnostics.size())
            << "nothing to guess";
    // ASCII brings no note even under automatic reading, so this text with a byte above 7Fh is the
    // one that shows the difference.
    EXPECT_TRUE(
        prepared("caf\x82\n", {Encoding::codePage437, Unconvertible::refuse, defaultTabWidth, {}}).diagnostics.empty())
        << "said, not guessed";
}

TEST(EncodingTest, NamedCharacterSetsAreReadThroughIconv) {
    struct Case {
        const char* name;
        std::string characterSet;
        std::string file;
        std::string text;
    };
    // In cp1252 the byte 85h is the ellipsis, which becomes three full stops. The UTF-16 row needs
    // its explicit length for the zero bytes, and its mark gives the byte order without appearing
    // in the text.
    const std::vector<Case> cases = {
        {"Latin-1", "latin1", "Fran\xE7ois \xE9t\xE9\n", "Fran\x87ois \x82t\x82\r\n"},
        // clang-format off
        {"Windows quotes, given stand-ins", "cp1252", "\x93" "quoted\x94 \x85\n", "\"quoted\" ...\r\n"},
        {"UTF-16 with its byte order mark", "utf-16", std::string("\xFF\xFE" "a\0\xE9\0\n\0", 8), "a\x82\r\n"},
        // clang-format on
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PreparationOptions options{Encoding::named, Unconvertible::refuse, defaultTabWidth, testCase.characterSet};
        Preparation preparation = prepared(testCase.file, options);
        EXPECT_EQ(textOf(preparation), testCase.text);
        EXPECT_FALSE(holdsError(preparation.diagnostics));
    }
    // Bytes that the character set has no character for are errors where they stand, as in UTF-8.
    PreparationOptions ascii{Encoding::named, Unconvertible::refuse, defaultTabWidth, "ascii"};
    Preparation refused = prepared(
        "ok\nab\xE9"
        "c\n",
        ascii);
    ASSERT_EQ(refused.diagnostics.size(), 1u);
    EXPECT_EQ(refused.diagnostics[0].severity, Severity::error);
    EXPECT_EQ(refused.diagnostics[0].position->line, 2u);
    EXPECT_EQ(refused.diagnostics[0].position->column, 3u);
    // The message uses the character set's name as the caller gave it.
    EXPECT_NE(refused.diagnostics[0].text.find("not ascii"), std::string::npos) << refused.diagnostics[0].text;
    EXPECT_FALSE(knowsCharacterSet("no-such-set"));
}

// Typographic punctuation is shown as its plain stand-in with a note, once for each character; the
// columns of what follows still point into the file.
TEST(EncodingTest, TypographicPunctuationGetsStandInsWithANote) {
    const std::string file =
        "\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x80\x94 it\xE2\x80\x99s\xE2\x80\xA6\xE2\x80\x8B!\n"
        "\xE2\x80\x9C\n";  // “Hi” — it’s…(zero width space)! / “
    for (Unconvertible unconvertible : {Unconvertible::refuse, Unconvertible::replace}) {
        Preparation preparation = prepared(file, {Encoding::automatic, unconvertible, defaultTabWidth, {}});
        EXPECT_EQ(textOf(preparation), "\"Hi\" - it's...!\r\n\"\r\n");
        ASSERT_EQ(preparation.diagnostics.size(), 6u);
        for (const Diagnostic& diagnostic : preparation.diagnostics)
            EXPECT_EQ(diagnostic.severity, Severity::note) << diagnostic.text;
        EXPECT_NE(
            preparation.diagnostics[0].text.find("(U+201C) is not in code page 437, the PC's character set, so it "
                                                 "shows as \" instead (and 1 more time further on)"),
            std::string::npos)
            << preparation.diagnostics[0].text;
        EXPECT_NE(preparation.diagnostics[5].text.find("it is left out"), std::string::npos);
        EXPECT_EQ(preparation.document.positionOf(16).column, 15u) << "the \"!\" after the ellipsis";
    }
    Result<std::string> option = codePageTextOf(
        "\xE2\x80\x9C"
        "A\xE2\x80\x9D",
        Unconvertible::refuse);
    ASSERT_FALSE(option.isError());
    EXPECT_EQ(option.value(), "\"A\"");
}

// groff draws a bold bar, and braces and brackets taller than a line, with the bracket pieces:
// each shows as the one ASCII character it stands for, so a man page reads as it does in a terminal.
TEST(EncodingTest, BracketPiecesOfManPagesGetStandIns) {
    const std::string file =
        "[|\xE2\x8E\xAA&] \xE2\x8E\xA7\xE2\x8E\xA8\xE2\x8E\xA9 \xE2\x8E\x9B\xE2\x8E\xA0 "
        "\xE2\x8E\xA1\xE2\x8E\xA6 \xE2\x8E\xAB\xE2\x8E\xAD\n";  // [|⎪&] ⎧⎨⎩ ⎛⎠ ⎡⎦ ⎫⎭
    Preparation preparation = prepared(file, {Encoding::automatic, Unconvertible::refuse, defaultTabWidth, {}});
    // The three pieces of the tall brace, top, middle and bottom, each give a "{" of their own, so
    // the number of characters in the line stays the same.
    EXPECT_EQ(textOf(preparation), "[||&] {{{ () [] }}\r\n");
    for (const Diagnostic& diagnostic : preparation.diagnostics)
        EXPECT_EQ(diagnostic.severity, Severity::note) << diagnostic.text;
}

TEST(TabTest, StopsCountTheColumnsTheViewerShows) {
    struct Case {
        const char* name;
        std::string line;
        std::optional<uint8_t> width;
        std::string expanded;
    };
    // A tab fills up to the next multiple of the width: "a" leaves 7 blanks to column 8, while the
    // 8 digits already stand on a stop and get 8 more. In "~1G" the tilde vanishes but "1G" shows,
    // two columns, so 6 blanks follow. Inside the braces "F1" counts from the argument's start and
    // gets 6 blanks; counted from the line's start, after "ab", it would get 4.
    const std::vector<Case> cases = {
        {"plain", "a\tb", 8, "a       b"},
        {"at a stop", "12345678\tb", 8, "12345678        b"},
        {"a colour code takes no column", "~1Ea\tb", 8, "~1Ea       b"},
        {"nor does a marker", "~#3ab\tc", 8, "~#3ab      c"},
        {"nor a command", "x~/S~/H{Title}\ty", 8, "x~/S~/H{Title}       y"},
        {"a literal tilde takes one", "~~\tb", 8, "~~       b"},
        {"so does an escaped brace", "~{\tb", 8, "~{       b"},
        {"a dropped tilde takes none", "~1G\tb", 8, "~1G      b"},
        {"a shown tilde takes one", "~ \tb", 8, "~       b"},
        {"inside an argument, from its start", "ab~/F{F1\tHelp}", 8, "ab~/F{F1      Help}"},
        {"width four", "a\tbcde\tf", 4, "a   bcde    f"},
        {"width one", "a\t\tb", 1, "a  b"},
        {"kept", "a\tb", std::nullopt, "a\tb"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PreparationOptions options;
        options.tabWidth = testCase.width;
        EXPECT_EQ(textOf(prepared(testCase.line + "\n", options)), testCase.expanded + "\r\n");
    }
}

TEST(PositionTest, EachByteKnowsTheCharacterOfTheFileItCameFrom) {
    // "é" is two bytes in the file and one in the text, the tab one character and six blanks.
    Preparation preparation = prepared("x\n\xC3\xA9\tz~/h\n");
    const PreparedDocument& document = preparation.document;
    ASSERT_EQ(document.lines.size(), 2u);
    // Positions are asked for by offset into the whole text, so the loop below adds the start of
    // the second line, which is 3 after "x" and its CR LF.
    const size_t second = document.lines[1].start;
    EXPECT_EQ(std::string(document.text.begin() + second, document.text.end()), "\x82       z~/h\r\n");
    // One entry for each byte of the second line before its CR LF: "é" from column 1, the seven
    // blanks that all come from the tab in column 2, then "z~/h" in columns 3 to 6.
    const uint32_t columns[] = {1, 2, 2, 2, 2, 2, 2, 2, 3, 4, 5, 6};
    for (size_t index = 0; index < 12; ++index) {
        SourcePosition position = document.positionOf(second + index);
        EXPECT_EQ(position.line, 2u);
        EXPECT_EQ(position.column, columns[index]) << "byte " << index;
    }
    EXPECT_EQ(document.positionOf(0).line, 1u);
}

TEST(OptionTextTest, UtfEightIsConvertedAndEverythingElseKept) {
    EXPECT_EQ(codePageTextOf("Stra\xC3\x9F"
                             "e \xE2\x86\x92",
                             Unconvertible::refuse)
                  .value(),
              "Stra\xE1"
              "e \x1A");
    // 82h alone is not valid UTF-8, so the text is passed through as code page bytes.
    EXPECT_EQ(codePageTextOf("caf\x82", Unconvertible::refuse).value(), "caf\x82");
    // Here a refused character fails the whole call, unlike prepareDocument, which returns
    // diagnostics.
    Result<std::string> refused = codePageTextOf("\xE2\x82\xAC 5", Unconvertible::refuse);
    ASSERT_TRUE(refused.isError());
    EXPECT_NE(refused.error().fault.find("(U+20AC)"), std::string::npos);
    EXPECT_EQ(codePageTextOf("\xE2\x82\xAC 5", Unconvertible::replace).value(), "? 5");
}

}  // namespace
}  // namespace lectern::testing
