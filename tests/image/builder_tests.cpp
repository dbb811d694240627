// The builder against the rules of the image: lengths and header fields, the LineTable, line ends,
// the title, the banner and its notice, the size limit and the stored settings.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>

#include "image/builder.h"
#include "image/embedded_fixed_part.h"
#include "image/layout.h"
#include "image/mz_header.h"
#include "tests/image/image_bytes.h"

namespace lectern::testing {
namespace {

// An offset within the image, not the file: a file position is this offset less imageOrigin plus
// mzHeaderSize. The expected offsets and lengths below are reckoned from it, so they follow when
// the fixed part changes size.
const uint16_t documentStart = embeddedDocumentStart();

// The count leaves out the LF. The builder stores CR LF, so a line of 10 characters is 11 bytes of
// input here and 12 bytes of text in the image.
std::string lineOfLength(size_t characters) { return std::string(characters, 'a') + "\n"; }

// The file length of a one-line document of `characters` characters: its text, its CR LF, and two
// LineTable entries behind the header and the fixed part.
uint32_t oneLineFileLength(size_t characters) {
    // Subtracting imageOrigin turns the image offset into the fixed part's length. The 2 is the CR
    // LF; the 4 is two entries of two bytes, one for the line and one for the end of the text.
    return static_cast<uint32_t>(mzHeaderSize + documentStart - imageOrigin + characters + 2 + 4);
}

// The line length that makes the file length come out at `remainder` modulo `modulus`.
size_t lineLengthForFileLength(uint32_t modulus, uint32_t remainder) {
    // The file grows by one byte per character, so it is enough to know where an empty line's file
    // falls within the modulus.
    uint32_t base = oneLineFileLength(0) % modulus;
    // Gives the smallest fitting length, from 0 to modulus - 1. With modulus 512, a base of 500
    // and remainder 0 it is (0 + 512 - 500) % 512 = 12. Adding the modulus before subtracting
    // keeps the unsigned sum from wrapping when the base exceeds the remainder.
    return (remainder + modulus - base) % modulus;
}

// Copies the record out of a built file, so the tests can compare its items with the text and
// table around it. The file must hold the whole record: at() checks the position of its first
// byte, not of the rest.
ImageData recordOf(const std::vector<uint8_t>& file) {
    ImageData record{};
    std::memcpy(&record, &file.at(imageDataOffset - imageToFileDistance), sizeof record);
    return record;
}

// Checks the length in two independent ways: from the record's own counts, and from the page
// fields DOS reads. The documents are chosen so that the last page is full, holds one byte, or is
// one byte short of full, where rounding slips would show.
TEST(ImageLengthTest, FileLengthIsTheHeaderAndTheImageAndThePageFieldsAgree) {
    const std::vector<std::string> documents = {
        "",
        "one line\n",
        "two\nlines\n",
        lineOfLength(lineLengthForFileLength(mzPageSize, 0)),  // a full last page: e_cblp 512
        lineOfLength(lineLengthForFileLength(mzPageSize, 1)),
        lineOfLength(lineLengthForFileLength(mzPageSize, 511)),
        lineOfLength(lineLengthForFileLength(mzPageSize, 0) + mzPageSize),
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE("document of " + std::to_string(document.size()) + " bytes");
        BuiltImage built = build(document);
        ImageData record = recordOf(built.fileBytes);
        // lineCount counts table entries, so it is one more than the number of lines. "one line\n"
        // gives 10 bytes of text and 2 entries: 14 bytes behind the fixed part.
        uint32_t imageLength = documentStart + record.documentLength + 2u * record.lineCount - imageOrigin;
        EXPECT_EQ(built.fileBytes.size(), mzHeaderSize + imageLength);

        MzHeader header = decodeHeader(built.fileBytes.data());
        // (pages - 1) * 512 + e_cblp is the file's length: e_cblp runs from 1 to 512.
        EXPECT_GE(header.lastPageBytes, 1);
        EXPECT_LE(header.lastPageBytes, mzPageSize);
        // Taking 1 off before the modulo and adding it back makes a full page 512 rather than 0:
        // 1024 bytes give 512, 1025 bytes give 1.
        EXPECT_EQ(header.lastPageBytes, (built.fileBytes.size() - 1) % mzPageSize + 1);
        // Rounds up, since a part page counts as a page: 1024 bytes are 2 pages, 1025 bytes are 3.
        EXPECT_EQ(header.pageCount, (built.fileBytes.size() + mzPageSize - 1) / mzPageSize);
        EXPECT_EQ(fileLengthFromPages(header), built.fileBytes.size());
    }
}

// The header asks DOS for memory beyond the image in paragraphs of 16 bytes. Image and extra
// together must come to 1000h paragraphs, which is 64 KB, however the image's length falls within
// a paragraph.
TEST(ImageLengthTest, MinimumAllocationTopsTheImageUpToExactlyOneSegment) {
    // Image lengths that are whole paragraphs, one byte over, and one byte short of them.
    for (uint32_t remainder : {0u, 1u, 15u}) {
        size_t characters = lineLengthForFileLength(paragraphSize, remainder);  // the header is whole paragraphs
        BuiltImage built = build(lineOfLength(characters));
        uint32_t imageLength = static_cast<uint32_t>(built.fileBytes.size()) - mzHeaderSize;
        ASSERT_EQ(imageLength % paragraphSize, remainder);
        // A started paragraph counts whole. An image of 2001h bytes takes 201h paragraphs and so
        // must ask for DFFh more; rounding down here would expect E00h.
        uint32_t imageParagraphs = (imageLength + paragraphSize - 1) / paragraphSize;
        MzHeader header = decodeHeader(built.fileBytes.data());
        EXPECT_EQ(imageParagraphs + header.minimumExtraParagraphs, 0x1000u) << "image of " << imageLength << " bytes";
    }
}

// DOS adds the load segment to the initial SS and CS, and the sum wraps at 16 bits. FFF0h
// therefore means 10h paragraphs below the load module, which is the program segment prefix DOS
// puts there. Offset 0100h in that segment is then the module's first byte, as in a COM program.
TEST(HeaderTest, FixedFieldsLoadTheImageLikeAComProgram) {
    BuiltImage built = build("text\n");
    MzHeader header = decodeHeader(built.fileBytes.data());
    EXPECT_EQ(built.fileBytes[0], 'M');
    EXPECT_EQ(built.fileBytes[1], 'Z');
    EXPECT_EQ(header.relocationCount, 0);
    EXPECT_EQ(header.headerParagraphs, 4);
    EXPECT_EQ(header.maximumExtraParagraphs, 0xFFFF);
    // The stack shares the code's segment, so this must stay equal to the initial code segment
    // checked below.
    EXPECT_EQ(header.initialStackSegment, 0xFFF0);
    EXPECT_EQ(header.initialStackPointer, 0xFFFE);
    EXPECT_EQ(header.checksum, 0);
    EXPECT_EQ(header.initialInstructionPointer, 0x0100);
    EXPECT_EQ(header.initialCodeSegment, 0xFFF0);
    EXPECT_EQ(header.relocationTableOffset, 0x0040);
    EXPECT_EQ(header.overlayNumber, 0);
    // The fields decoded above end at 1Ch; the rest of the four header paragraphs is padding and
    // must be zero.
    for (size_t offset = 0x1C; offset < mzHeaderSize; ++offset)
        EXPECT_EQ(built.fileBytes[offset], 0) << "header byte " << offset;
}

TEST(LineTableTest, EntriesRunFromDocumentStartThroughEachCrLfToTheTableItself) {
    // The last line has no line end in the input, but it is stored with one. The text is therefore
    // 5 + 5 + 2 + 6 = 18 bytes, and the running sums 0, 5, 10, 12 and 18 are the expected entries.
    BuiltImage built = build("one\ntwo\n\nfour");  // lines of 3, 3, 0 and 4 characters
    ImageData record = recordOf(built.fileBytes);
    const std::vector<uint32_t> expected = {documentStart, documentStart + 5u, documentStart + 10u, documentStart + 12u,
                                            documentStart + 18u};
    ASSERT_EQ(record.lineCount, expected.size());
    EXPECT_EQ(record.documentLength, 18);
    EXPECT_EQ(record.lineTable, documentStart + record.documentLength);
    for (uint16_t entry = 0; entry < record.lineCount; ++entry)
        EXPECT_EQ(imageWordOf(built.fileBytes, record.lineTable + 2u * entry), expected[entry]) << "entry " << entry;
    // The extra entry marks the end of the text, which is where the table begins. Line n can thus
    // be measured as entry n + 1 less entry n, the last line included.
    EXPECT_EQ(imageWordOf(built.fileBytes, record.lineTable + 2u * (record.lineCount - 1)), record.lineTable);
    // The table's last byte is the file's last byte.
    EXPECT_EQ(built.fileBytes.size() - mzHeaderSize + imageOrigin, record.lineTable + 2u * record.lineCount);
}

// The smallest document with a line: 9 characters and the added CR LF make 11 bytes, and the
// second entry is the end mark.
TEST(LineTableTest, OneLineDocumentHasLineCountTwo) {
    BuiltImage built = build("only line");
    ImageData record = recordOf(built.fileBytes);
    EXPECT_EQ(record.lineCount, 2);
    EXPECT_EQ(record.documentLength, 11);
    EXPECT_EQ(imageWordOf(built.fileBytes, record.lineTable), documentStart);
    EXPECT_EQ(imageWordOf(built.fileBytes, record.lineTable + 2), record.lineTable);
}

// A lone end-of-file byte is dropped as a trailing one, so it counts as an empty document. No CR
// LF is added where there is no text; the table is then the single end entry, which points at
// itself.
TEST(LineTableTest, EmptyDocumentHasOnlyTheEndEntry) {
    for (const std::string& document : {std::string(), std::string("\x1A")}) {
        BuiltImage built = build(document);
        ImageData record = recordOf(built.fileBytes);
        EXPECT_EQ(record.documentLength, 0);
        EXPECT_EQ(record.lineCount, 1);
        EXPECT_EQ(record.lineTable, documentStart);
        EXPECT_EQ(imageWordOf(built.fileBytes, record.lineTable), documentStart);
        EXPECT_EQ(built.fileBytes.size(), mzHeaderSize + documentStart + 2u - imageOrigin);
    }
}

// The name labels a failure; stored is the exact text expected in the image, with its added or
// converted CR LFs.
struct LineEndCase {
    const char* name;
    std::string input;
    std::string stored;
};

// CR LF is taken as one end, while a CR or LF without its partner is an end of its own. That is
// why LF CR gives an extra empty line. Each input is checked through the normaliser alone and then
// through a whole build, which tells a wrong conversion from a wrong placement.
TEST(LineEndTest, EveryLineEndsWithCrLfInTheImage) {
    // The inner end-of-file case splits its literals because b is a hex digit: written together,
    // the escape would run on into it.
    const std::vector<LineEndCase> cases = {
        {"LF ends", "a\nb\n", "a\r\nb\r\n"},
        {"lone CR ends", "a\rb\r", "a\r\nb\r\n"},
        {"CR LF ends stay", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"mixed ends", "a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd\r\n"},
        {"LF CR is two ends", "a\n\rb", "a\r\n\r\nb\r\n"},
        {"CR CR LF is two ends", "a\r\r\nb", "a\r\n\r\nb\r\n"},
        {"missing last end", "a\nlast", "a\r\nlast\r\n"},
        {"trailing end-of-file byte", "a\n\x1A", "a\r\n"},
        {"end-of-file byte ending the last line", "a\x1A", "a\r\n"},
        {"only one end-of-file byte dropped", "a\x1A\x1A", "a\x1A\r\n"},
        // clang-format off
        {"inner end-of-file byte kept", "a\x1A" "b\n", "a\x1A" "b\r\n"},
        // clang-format on
        {"empty lines", "\n\n", "\r\n\r\n"},
        {"empty file", "", ""},
    };
    for (const LineEndCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(normaliseLineEnds(bytesOf(testCase.input)), bytesOf(testCase.stored));
        BuiltImage built = build(testCase.input);
        EXPECT_EQ(imageTextOf(built.fileBytes, documentStart, built.documentLength), testCase.stored);
    }
}

// nulsBefore is half of what the title leaves of the 80 characters, rounded down: (80 - 5) / 2 =
// 37 for HELLO, which leaves 38 on the right.
struct TitleCase {
    std::string title;
    size_t nulsBefore;
};

TEST(TitleTest, TitleIsCentredInTheShownColumnsWithNulsAroundIt) {
    const std::vector<TitleCase> cases = {
        {"MANUAL", 37},  // even difference: 37 NULs on each side
        {"HELLO", 37},   // odd difference: the extra NUL on the right
        {std::string(32, 'T'), 24},
        {std::string(79, 'T'), 0},
        {std::string(80, 'T'), 0},
        {"", 40},
    };
    for (const TitleCase& testCase : cases) {
        SCOPED_TRACE("title of " + std::to_string(testCase.title.size()) + " characters");
        BuildOptions options;
        options.title = testCase.title;
        BuiltImage built = build("x\n", options);
        std::string expected = std::string(testCase.nulsBefore, '\0') + testCase.title;
        // Fills the right side with whatever is left of the field, so the comparison covers the
        // whole of headerText and would catch leftover bytes behind a short title.
        expected.resize(headerTextSize, '\0');
        EXPECT_EQ(imageTextOf(built.fileBytes, LECTERN_IMAGE_OFFSET(headerText), headerTextSize), expected);
    }
}

// One character over the longest title accepted above. The error must say which input was at
// fault, and its text must name the limit.
TEST(TitleTest, TitleLongerThanTheBarIsRefused) {
    BuildOptions options;
    options.title = std::string(81, 'T');
    Result<BuiltImage, BuildError> built = buildImage(bytesOf("x\n"), options);
    ASSERT_TRUE(built.isError());
    EXPECT_EQ(built.error().input, BuildInput::title);
    EXPECT_NE(built.error().fault.find("80"), std::string::npos) << built.error().fault;
}

// The notice mixes LF, CR LF and lone CR ends and has a line too many: the empty fifth line is
// kept as a line and "sixth" is dropped.
TEST(BannerTest, NoticeLinesAreCutAndPaddedToTheirWidths) {
    std::string longLine(70, 'L');
    std::vector<std::string> lines = noticeLinesOf(bytesOf("short\n" + longLine + "\r\nthird\rfourth\n\nsixth\n"));
    ASSERT_EQ(lines.size(), 5u);
    BuildOptions options;
    options.noticeLines = lines;
    BuiltImage built = build("x\n", options);

    const std::vector<std::string> shown = {"short", longLine, "third", "fourth", ""};
    for (uint8_t line = 0; line < bannerNoticeLineCount; ++line) {
        // The widths differ from line to line. Cutting and then padding with spaces to the width
        // keeps each CR LF at its fixed offset, so a notice of any length leaves the rest of the
        // banner in place.
        uint8_t width = bannerNoticeLineWidths[line];
        std::string expected = shown[line].substr(0, width);
        expected.resize(width, ' ');
        uint16_t offset = bannerNoticeLineOffset(line);
        EXPECT_EQ(imageTextOf(built.fileBytes, offset, width + 2u), expected + "\r\n") << "notice line " << int(line);
    }
    // The banner kept its size: its end and the record behind it are where they were.
    EXPECT_EQ(imageTextOf(built.fileBytes, bannerHintOffset - 1, sizeof(bannerHintLine) + 3),
              std::string("\n") + bannerHintLine + "\r\n\x1A");
    // The record begins with these two bytes, so finding them at its usual offset shows that the
    // notice shifted nothing.
    EXPECT_EQ(imageTextOf(built.fileBytes, imageDataOffset, 2), "\r\n");
}

// An end-of-file byte within the notice would end a listing by TYPE before the banner does.
// noticeLinesOf drops a trailing one, but leaves an inner one for buildImage to refuse, naming the
// line counted from 1.
TEST(BannerTest, NoticeWithAnEndOfFileByteIsRefusedButATrailingOneIsDropped) {
    BuildOptions options;
    options.noticeLines = noticeLinesOf(bytesOf("fine\nnot \x1A fine\n"));
    Result<BuiltImage, BuildError> refused = buildImage(bytesOf("x\n"), options);
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().input, BuildInput::notice);
    EXPECT_NE(refused.error().fault.find("line 2"), std::string::npos) << refused.error().fault;

    options.noticeLines = noticeLinesOf(bytesOf("fine\n\x1A"));
    EXPECT_EQ(options.noticeLines, std::vector<std::string>{"fine"});
    EXPECT_FALSE(buildImage(bytesOf("x\n"), options).isError());
}

// DOS's TYPE shows a file up to its first 1Ah. Past the header, whose page counts may hold one,
// the first must be the banner's own, at 0292h: file offset 1D2h.
static_assert(bannerEndOfFileOffset - imageToFileDistance == 0x1D2, "the banner's 1Ah lies at file offset 1D2h");

// Covers an empty document, a plain one, and one that has a notice and an end-of-file byte of its
// own. The last does no harm, as the document lies behind the banner.
TEST(BannerTest, ListingAsTextStopsAtTheBannersEndOfFileByte) {
    BuildOptions withNotice;
    withNotice.noticeLines = {"Copyright the owner", "All rights reserved"};
    const std::vector<std::pair<std::string, BuildOptions>> cases = {
        {"", {}},
        {"text\n", {}},
        {"a document with \x1A inside\n", withNotice},
    };
    for (const auto& [document, options] : cases) {
        BuiltImage built = build(document, options);
        // The search starts past the header, yet the distance is measured from the file's start,
        // so it compares directly with a file offset.
        auto firstEndOfFile = std::find(built.fileBytes.begin() + mzHeaderSize, built.fileBytes.end(), endOfFileByte);
        EXPECT_EQ(firstEndOfFile - built.fileBytes.begin(), bannerEndOfFileOffset - imageToFileDistance);
    }
}

TEST(BannerTest, NotesExactlyWhenTheHeaderHoldsAnEndOfFileByte) {
    // Counts the notes seen, so that the test cannot pass with lengths that never bring the byte
    // into the header.
    size_t noted = 0;
    // Enough lengths to run e_cblp through every low byte, 1Ah among them.
    for (size_t characters = 0; characters < 600; ++characters) {
        BuiltImage built = build(lineOfLength(characters));
        // Looks at the raw header bytes rather than at decoded fields, so either half of a field
        // counts, as it does for TYPE.
        bool headerHoldsIt = std::find(built.fileBytes.begin(), built.fileBytes.begin() + mzHeaderSize,
                                       endOfFileByte) != built.fileBytes.begin() + mzHeaderSize;
        ASSERT_EQ(!built.notes.empty(), headerHoldsIt) << characters << " characters";
        noted += built.notes.size();
    }
    EXPECT_GT(noted, 0u);
}

// The advice names the nearest lengths that clear the header, whichever field holds the 1Ah: the
// last page's byte count clears with one byte, the minimum allocation only with a paragraph, the
// page count only with a page.
TEST(BannerTest, AdvisesTheNearestDocumentLengthsWhoseHeaderHoldsNoEndOfFileByte) {
    // The length for no characters already includes the CR LF and both entries, so a wanted file
    // length less this is the number of characters to put in the line.
    const uint32_t headerAndFixedPart = oneLineFileLength(0);
    // Each length puts 1Ah in the named field. The e_minalloc case lies 8 bytes short of a full
    // paragraph: 8 bytes shorter or 9 longer changes the paragraph count. The e_cp case is 1Ah
    // pages less 200 bytes: 312 bytes shorter leaves 19h pages, 201 longer makes 1Bh.
    const struct {
        const char* field;
        uint32_t fileLength;
    } cases[] = {
        {"e_cblp", (headerAndFixedPart / mzPageSize + 1) * mzPageSize + 0x1A},
        {"e_minalloc", mzHeaderSize + 0x2E6 * 16 - 8},  // 1000h - 2E6h paragraphs: D1Ah
        {"e_cp", 0x1A * mzPageSize - 200},
    };
    // Captures the two distances, with "byte" or "bytes" to suit the number. They hold for the
    // same number of lines, since another line would also add an entry to the table.
    const std::regex advice("a document (\\d+) bytes? shorter or (\\d+) bytes? longer in as many lines avoids it$");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.field);
        // The subtraction below is unsigned; were the fixed part to outgrow a case's length, it
        // would wrap to a huge line.
        ASSERT_GT(testCase.fileLength, headerAndFixedPart);
        const size_t characters = testCase.fileLength - headerAndFixedPart;
        const std::vector<std::string> notes = build(lineOfLength(characters)).notes;
        ASSERT_EQ(notes.size(), 1u);
        std::smatch lengths;
        ASSERT_TRUE(std::regex_search(notes[0], lengths, advice)) << notes[0];
        const size_t shorter = std::stoul(lengths[1]);
        const size_t longer = std::stoul(lengths[2]);
        EXPECT_TRUE(build(lineOfLength(characters - shorter)).notes.empty()) << shorter;
        EXPECT_TRUE(build(lineOfLength(characters + longer)).notes.empty()) << longer;
        // Nothing nearer would do.
        if (shorter > 1) {
            // One byte less than advised must still give the note. A distance of 1 is skipped
            // because it would lead back to the document already checked.
            EXPECT_EQ(build(lineOfLength(characters - shorter + 1)).notes.size(), 1u) << shorter;
        }
        if (longer > 1) {
            EXPECT_EQ(build(lineOfLength(characters + longer - 1)).notes.size(), 1u) << longer;
        }
    }
}

TEST(SizeLimitTest, LargestStandardDocumentEndsTheImageAtFFF0h) {
    const uint32_t room = embeddedDocumentRoom();
    // The builder's figure for the room must agree with the space from the document's start to the
    // image's limit, as the line length below depends on it.
    ASSERT_EQ(room, imageLimit - documentStart);
    // One line: its characters, its CR LF and two LineTable entries fill the room exactly.
    BuiltImage largest = build(lineOfLength(room - 6));
    EXPECT_EQ(largest.layout, ImageLayout::standard);
    EXPECT_EQ(largest.fileBytes.size(), mzHeaderSize + imageLimit - imageOrigin);
    // With the image ending at FFF0h and starting at 0100h it takes FEFh paragraphs, which leaves
    // 11h to ask for.
    EXPECT_EQ(decodeHeader(largest.fileBytes.data()).minimumExtraParagraphs, 0x1000 - (imageLimit - imageOrigin) / 16);
}

// Which layout a document gets: the standard one while it fits behind the fixed part and its Row
// fits in four digits, the extended one past either.
struct LayoutCase {
    // Becomes part of the test's name through the generator below, so it must be unique and hold
    // no spaces or punctuation, as GoogleTest requires.
    const char* name;
    std::string document;
    ImageLayout layout;
};

class LayoutChoiceTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutChoiceTest, PicksTheStandardLayoutWhileTheDocumentFits) {
    const LayoutCase& example = GetParam();
    BuiltImage built = build(example.document);
    EXPECT_EQ(built.layout, example.layout);
    // The length reported is that of the text with its CR LFs, in both layouts.
    EXPECT_EQ(built.documentLength, normaliseLineEnds(bytesOf(example.document)).size());
    if (example.layout == ImageLayout::extended) {
        const MzHeader header = decodeHeader(built.fileBytes.data());
        EXPECT_EQ(header.initialStackPointer, stackTop) << "DOS starts it on the record's stack";
        // In a standard image this item holds the table's offset; in an extended one its first
        // byte is zero.
        EXPECT_EQ(built.fileBytes[mzHeaderSize + LECTERN_IMAGE_OFFSET(lineTable) - imageOrigin], 0);
    }
}

// A line takes its characters and 6 bytes, so room - 5 characters is one byte too many. An empty
// line takes 4 bytes, two of text and two of entry, so a quarter of the room plus one line is too
// many. 9999 and 10000 lines sit on either side of the four-digit limit.
INSTANTIATE_TEST_SUITE_P(
    Documents, LayoutChoiceTest,
    ::testing::Values(LayoutCase{"OneByteOverTheRoom", lineOfLength(embeddedDocumentRoom() - 5), ImageLayout::extended},
                      LayoutCase{"EmptyLinesOverTheRoom", std::string(embeddedDocumentRoom() / 4 + 1, '\n'),
                                 ImageLayout::extended},
                      LayoutCase{"FourDigitsOfLines", std::string(9999, '\n'), ImageLayout::standard},
                      LayoutCase{"FiveDigitsOfLinesThatWouldFit", std::string(10000, '\n'), ImageLayout::extended}),
    [](const auto& info) { return std::string(info.param.name); });

// Past what a program may take of DOS's memory, the message gives the limit and how far over it is,
// in bytes; the same document cut by that much builds.
TEST(SizeLimitTest, TooLargeForMemoryGivesTheLimitAndHowFarOver) {
    // The input alone reaches the memory limit, so with CRs, LineTables and the fixed part added
    // it is certain to be over.
    std::string document;
    while (document.size() < largestProgramMemory)
        document += std::string(98, 'x') + "\n";
    Result<BuiltImage, BuildError> refused = buildImage(bytesOf(document), {});
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().input, BuildInput::document);
    std::smatch figures;
    const std::string& fault = refused.error().fault;
    ASSERT_TRUE(std::regex_search(fault, figures,
                                  std::regex("^the document is too large: its text and LineTables take ([0-9]+) bytes, "
                                             "([0-9]+) over the ([0-9]+) a program has room for \\(" +
                                             std::to_string(largestProgramMemory) + " bytes of DOS memory")))
        << fault;
    const uint32_t taken = std::stoul(figures[1]);
    const uint32_t over = std::stoul(figures[2]);
    const uint32_t room = std::stoul(figures[3]);
    // The three figures must agree with one another: what is taken, less what is over, is the
    // room.
    EXPECT_EQ(taken - over, room);
    EXPECT_GT(room, 480'000u);
    // Each line of 98 characters takes 102 bytes with its CR LF and its entry.
    document.resize(document.size() - (over / 102 + 2) * 99);
    // The cut took out whole lines of 99 input bytes, rounded up and with one to spare. If 1000
    // bytes over, 1000 / 102 + 2 = 11 lines go, which frees 1122 bytes.
    Result<BuiltImage, BuildError> cut = buildImage(bytesOf(document), {});
    ASSERT_TRUE(cut) << cut.error().fault;
    // The memory limit counts from the start of the program's segment. The file lacks the
    // imageOrigin bytes below the image but has the header, hence the correction.
    EXPECT_LE(cut.value().fileBytes.size(), mzHeaderSize + largestProgramMemory - imageOrigin);
}

// The extended layout's footer: "Row=" and five digits from column 62, the stored key list without
// the commas between its arrows, and a key list of the settings only if it fits in 62 columns.
TEST(ExtendedFooterTest, MakesRoomForTheFifthRowDigit) {
    // 10000 lines force the extended layout by their number, though the text itself is small.
    const std::string document(10000, '\n');
    auto footerOf = [](const BuiltImage& built) {
        const uint8_t* footer = &built.fileBytes[mzHeaderSize + LECTERN_IMAGE_OFFSET(footerText) - imageOrigin];
        return std::string(reinterpret_cast<const char*>(footer), 80);
    };
    EXPECT_EQ(footerOf(build(document)),
              "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18\x19\x1A\x1B,PgUp,PgDn,Home,End,  "
              "Row=00000,Col=000 ");
    BuildOptions options;
    options.settings.footerKeyList = std::string(62, 'k');
    // A key list of exactly 62 columns meets "Row=" with no space between; with the 18 columns
    // behind it the footer is its full 80.
    EXPECT_EQ(footerOf(build(document, options)), std::string(62, 'k') + "Row=00000,Col=000 ");
    options.settings.footerKeyList = std::string(63, 'k');
    Result<BuiltImage, BuildError> refused = buildImage(bytesOf(document), options);
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().input, BuildInput::settings);
    EXPECT_NE(refused.error().fault.find("has room for 62"), std::string::npos) << refused.error().fault;
    // The four-digit Row needs 17 columns, so the same 63-column list fits there. Whether the
    // setting is accepted depends on the document's layout.
    EXPECT_FALSE(buildImage(bytesOf("short\n"), options).isError()) << "a standard image has room for 63";
}

TEST(SizeLimitTest, RefusesALineLongerThanAChunkAndMoreLinesThanAreCounted) {
    // The fault counts lines from 1. The limit leaves 6 bytes of the chunk for the line's CR LF
    // and its two table entries.
    Result<BuiltImage, BuildError> longLine = buildImage(bytesOf("short\n" + lineOfLength(70'000)), {});
    ASSERT_TRUE(longLine.isError());
    EXPECT_EQ(longLine.error().fault,
              "line 2 is 70000 bytes long; a line holds at most " + std::to_string(largestChunk - 6));
    // 65535 empty lines take about 262,000 bytes, well within the memory limit, so it is the count
    // that refuses them. The last check shows that one line fewer builds.
    Result<BuiltImage, BuildError> manyLines = buildImage(bytesOf(std::string(mostLines + 1, '\n')), {});
    ASSERT_TRUE(manyLines.isError());
    EXPECT_EQ(manyLines.error().fault, "the document has 65535 lines; a program shows at most 65534");
    EXPECT_FALSE(buildImage(bytesOf(std::string(mostLines, '\n')), {}).isError());
}

TEST(FixedPartTest, OnlyTheFilledInItemsDifferFromTheEmbeddedFixedPart) {
    BuildOptions options;
    options.title = "A TITLE";
    BuiltImage built = build("some text\nmore\n", options);
    const std::vector<uint8_t>& fixedPart = embeddedFixedPart();
    // The part of the file that should equal the embedded fixed part, byte for byte, but for what
    // the builder fills in.
    std::vector<uint8_t> copied(built.fileBytes.begin() + mzHeaderSize,
                                built.fileBytes.begin() + mzHeaderSize + static_cast<std::ptrdiff_t>(fixedPart.size()));
    std::vector<uint8_t> expected = fixedPart;
    // Copies a filled-in range from the built image into the expectation, so that range cannot
    // fail. A difference left over is a byte the builder had no business changing. The ranges' own
    // contents are checked by the other tests.
    auto fillIn = [&](uint16_t offset, size_t size) {
        std::memcpy(&expected[offset - imageOrigin], &copied[offset - imageOrigin], size);
    };
    fillIn(LECTERN_IMAGE_OFFSET(headerText), headerTextSize);
    fillIn(LECTERN_IMAGE_OFFSET(documentLength), 6);  // documentLength, lineCount, lineTable
    EXPECT_EQ(copied, expected);
}

// choose sets the setting under test on otherwise default options; storedBytes is what must then
// stand at offset in the image.
struct SettingCase {
    const char* name;
    std::function<void(StoredSettings&)> choose;
    uint16_t offset;
    std::string storedBytes;
};

TEST(StoredSettingsTest, EachSettingLandsAtItsItem) {
    // The 17 columns behind the key list in a standard footer, which a shorter list must leave
    // where they are.
    const std::string footerRest = "Row=0000,Col=000 ";
    // Words are stored low byte first: column 0128h is 28h 01h. The two text fields begin with
    // their capacity, 3Fh or 40h, followed by the text and NULs; "Needle" and 58 NULs fill 64
    // bytes, room for 63 characters and an end. The file name's literal is split because its A
    // would be read as part of the hex escape.
    const std::vector<SettingCase> cases = {
        {"colour", [](StoredSettings& s) { s.textAttribute = 0x4E; }, LECTERN_IMAGE_OFFSET(textAttribute), "\x4E"},
        {"direct video", [](StoredSettings& s) { s.directVideo = true; }, LECTERN_IMAGE_OFFSET(flags.directVideo),
         "\x01"},
        {"restrict keys", [](StoredSettings& s) { s.keysRestricted = true; },
         LECTERN_IMAGE_OFFSET(flags.keysRestricted), "\x01"},
        {"auto-scroll forward", [](StoredSettings& s) { s.autoScroll = AutoScroll::forward; },
         LECTERN_IMAGE_OFFSET(flags.pendingMotion), "\x01"},
        {"auto-scroll backward", [](StoredSettings& s) { s.autoScroll = AutoScroll::backward; },
         LECTERN_IMAGE_OFFSET(flags.pendingMotion), "\xFF"},
        {"bookmark", [](StoredSettings& s) { s.bookmark = '7'; }, LECTERN_IMAGE_OFFSET(flags.pendingBookmark), "7"},
        {"search request", [](StoredSettings& s) { s.searchText = "Needle"; },
         LECTERN_IMAGE_OFFSET(flags.pendingSearch), "\x01"},
        {"search text", [](StoredSettings& s) { s.searchText = "Needle"; }, LECTERN_IMAGE_OFFSET(searchField),
         "\x3FNeedle" + std::string(58, '\0')},
        {"column", [](StoredSettings& s) { s.columnOffset = 0x0128; }, LECTERN_IMAGE_OFFSET(columnOffset), "\x28\x01"},
        {"save as", [](StoredSettings& s) { s.saveAsName = "A:\\OUT.TXT"; }, LECTERN_IMAGE_OFFSET(fileNameField),
         "\x40"
         "A:\\OUT.TXT" +
             std::string(55, '\0')},
        {"footer", [](StoredSettings& s) { s.footerKeyList = "Esc=Quit"; }, LECTERN_IMAGE_OFFSET(footerText),
         "Esc=Quit" + std::string(footerKeyListWidth - 8, ' ') + footerRest},
        {"insert mode", [](StoredSettings& s) { s.insertMode = true; }, LECTERN_IMAGE_OFFSET(insertMode), "\x01"},
    };
    for (const SettingCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        BuildOptions options;
        testCase.choose(options.settings);
        BuiltImage built = build("x\n", options);
        EXPECT_EQ(imageTextOf(built.fileBytes, testCase.offset, testCase.storedBytes.size()), testCase.storedBytes);
        BuiltImage plain = build("x\n");
        // The default image must differ at the same place, or the check above would pass without
        // the setting being stored. A new case therefore needs a value other than the default.
        EXPECT_NE(imageTextOf(plain.fileBytes, testCase.offset, testCase.storedBytes.size()), testCase.storedBytes);
    }
}

// The lengths and the column are one past what is accepted at the end of the test: 64 against 63,
// 65 against 64, 1021 against 1020. An empty search text is an error, unlike no search at all,
// which the other builds show to be accepted.
TEST(StoredSettingsTest, SettingsThatCannotBeStoredAreRefused) {
    const std::vector<std::pair<const char*, std::function<void(StoredSettings&)>>> cases = {
        {"search text longer than its field", [](StoredSettings& s) { s.searchText = std::string(64, 's'); }},
        {"empty search text", [](StoredSettings& s) { s.searchText = ""; }},
        {"file name longer than its field", [](StoredSettings& s) { s.saveAsName = std::string(65, 'f'); }},
        {"footer wider than the key list", [](StoredSettings& s) { s.footerKeyList = std::string(64, 'k'); }},
        {"bookmark that is no digit", [](StoredSettings& s) { s.bookmark = 'x'; }},
        {"column past the last step", [](StoredSettings& s) { s.columnOffset = 1021; }},
        {"negative column", [](StoredSettings& s) { s.columnOffset = -1; }},
    };
    for (const auto& [name, choose] : cases) {
        SCOPED_TRACE(name);
        BuildOptions options;
        choose(options.settings);
        Result<BuiltImage, BuildError> refused = buildImage(bytesOf("x\n"), options);
        ASSERT_TRUE(refused.isError());
        EXPECT_EQ(refused.error().input, BuildInput::settings);
    }
    // The fields' full capacities still fit.
    BuildOptions full;
    // All of them are set at once, which also shows that full fields do not get in one another's
    // way.
    full.settings.searchText = std::string(63, 's');
    full.settings.saveAsName = std::string(64, 'f');
    full.settings.footerKeyList = std::string(63, 'k');
    full.settings.columnOffset = 1020;
    EXPECT_FALSE(buildImage(bytesOf("x\n"), full).isError());
}

}  // namespace
}  // namespace lectern::testing
