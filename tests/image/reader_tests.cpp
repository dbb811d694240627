// The reader: what it gives back for a built image, how it tells the embedded viewer from another
// Lectern one, and every way it refuses a file.

#include <gtest/gtest.h>

#include <cstddef>

#include <cstring>
#include <functional>

#include "image/builder.h"
#include "image/embedded_fixed_part.h"
#include "image/reader.h"
#include "tests/image/image_bytes.h"

namespace lectern::testing {
namespace {

// Images are built in memory, changed at chosen places and given to readImage, which must either
// return the document and its settings or refuse with a fault that names the broken rule. Damage
// in the MZ header is written at file offsets with setFileWord, damage in the image at image
// offsets with setImageWordOf. When a row changes the file's size but is aimed at a later check,
// it also rewrites the header, since the length check would speak first otherwise. The basic
// layout has one LineTable for the document; the extended one splits it into chunks listed in a
// directory.
const std::string sampleDocument = "first line\nsecond\nthird\n";

// The sample's text takes 27 bytes: 12, 8 and 7 for its three lines with their CR LF. The
// LineTable after it has 4 entries, at 0, 12, 20 and 27 bytes from the document's start, the last
// being the end of the text; lineCount counts that end entry too. The refusal rows are built on
// these numbers.
std::vector<uint8_t> sampleImage() {
    BuildOptions options;
    options.title = "SAMPLE";
    return build(sampleDocument, options).fileBytes;
}

// Writes a word low byte first, at an offset counted from the start of the file, MZ header
// included. at() throws if the file is too short for it.
void setFileWord(std::vector<uint8_t>& file, size_t fileOffset, uint16_t value) {
    file.at(fileOffset) = static_cast<uint8_t>(value);
    file.at(fileOffset + 1) = static_cast<uint8_t>(value >> 8);
}

// Replaces the whole MZ header with the one for the file's present size, so it must come after any
// insert or resize and undoes other damage to the header. It writes the basic layout's header, and
// the file must have at least mzHeaderSize bytes, or the subtraction would wrap.
void rewriteHeaderLengths(std::vector<uint8_t>& file) {
    MzHeader header = lecternHeader(static_cast<uint32_t>(file.size() - mzHeaderSize));
    std::array<uint8_t, mzHeaderSize> bytes = encodeHeader(header);
    std::copy(bytes.begin(), bytes.end(), file.begin());
}

// The image as a Lectern build with `extra` more bytes of viewer code would have written it: the
// document, its LineTable and the words that point at them move up by that much.
std::vector<uint8_t> withLongerViewerCode(std::vector<uint8_t> file, uint16_t extra) {
    const uint16_t start = embeddedDocumentStart();
    // The filler goes in right before the document. The record lies below that point, so its words
    // can still be found at their usual offsets afterwards.
    file.insert(file.begin() + (start - imageToFileDistance), extra, 0x90);
    // The table has already moved with the insertion, so the new address is worked out first and
    // used for the entries below.
    uint16_t lineTable = static_cast<uint16_t>(imageWordOf(file, LECTERN_IMAGE_OFFSET(lineTable)) + extra);
    setImageWordOf(file, LECTERN_IMAGE_OFFSET(lineTable), lineTable);
    // lineCount includes the end entry, so the loop moves that one too.
    uint16_t lineCount = imageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount));
    for (uint16_t entry = 0; entry < lineCount; ++entry)
        setImageWordOf(file, lineTable + 2u * entry,
                       static_cast<uint16_t>(imageWordOf(file, lineTable + 2u * entry) + extra));
    // The file has grown by `extra` bytes, and without new lengths in the header the reader would
    // refuse it before looking at the viewer.
    rewriteHeaderLengths(file);
    return file;
}

// A refusal is recorded as a failure and an empty ImageFile handed back, so the checks in the
// calling test still run and may fail as well. build(), by contrast, ends the test with an
// exception.
ImageFile readOrFail(std::vector<uint8_t> file) {
    Result<ImageFile> image = readImage(std::move(file));
    EXPECT_FALSE(image.isError()) << (image.isError() ? image.error().fault : std::string());
    return image.isError() ? ImageFile{} : image.value();
}

TEST(ReaderTest, GivesBackWhatTheBuilderWrote) {
    // The documents cover no text at all, a last line without a line end, and a mix of CR LF, CR
    // and LF with a 1Ah byte at the end.
    const std::vector<std::string> documents = {"", "one line", sampleDocument, "a\r\nb\rc\n\x1A"};
    for (const std::string& document : documents) {
        SCOPED_TRACE("document of " + std::to_string(document.size()) + " bytes");
        BuildOptions options;
        options.title = "The Title";
        ImageFile image = readOrFail(build(document, options).fileBytes);
        // The expected text is the input put through normaliseLineEnds, because the image holds CR
        // LF line ends and not the bytes as they were given.
        EXPECT_EQ(image.document(), normaliseLineEnds(bytesOf(document)));
        EXPECT_EQ(image.title(), "The Title");
        EXPECT_EQ(image.version, LECTERN_VERSION);
        EXPECT_TRUE(image.isLectern);
        EXPECT_TRUE(image.matchesEmbeddedFixedPart);
        EXPECT_EQ(image.documentStart, embeddedDocumentStart());
        // This must hold for the empty document as well, whose LineTable still has a first entry.
        EXPECT_EQ(image.lineStart(0), image.documentStart);
    }
}

TEST(ReaderTest, StoredSettingsDoNotMakeTheViewerAnother) {
    BuildOptions options;
    // These settings are written into the image's fixed part, so the comparison with the embedded
    // viewer has to leave their places out.
    options.settings.textAttribute = 0x2E;
    options.settings.footerKeyList = "Esc=Quit";
    options.settings.searchText = "second";
    ImageFile image = readOrFail(build(sampleDocument, options).fileBytes);
    EXPECT_TRUE(image.matchesEmbeddedFixedPart);
    // Shows that the setting really reached the record; without it, the match above could also
    // mean that nothing was stored.
    EXPECT_EQ(image.record.textAttribute, 0x2E);
}

TEST(ReaderTest, AnotherLecternViewerIsReadButDoesNotMatchTheEmbeddedOne) {
    std::vector<uint8_t> changedCode = sampleImage();
    // XOR with FFh flips all bits, so the byte is certain to differ whatever the viewer has there.
    changedCode.at(viewerCodeOffset + 16 - imageToFileDistance) ^= 0xFF;
    std::vector<uint8_t> changedHandlers = sampleImage();
    setImageWordOf(changedHandlers, LECTERN_IMAGE_OFFSET(keyHandlerTable) + 2, 0x1234);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"a changed byte of code", changedCode},
        {"a changed KeyHandlerTable", changedHandlers},
        {"longer viewer code", withLongerViewerCode(sampleImage(), 48)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        ImageFile image = readOrFail(file);
        EXPECT_TRUE(image.isLectern);
        EXPECT_FALSE(image.matchesEmbeddedFixedPart);
        // The text must be found through the record's own words: in the image with 48 more bytes
        // of code it does not start at embeddedDocumentStart().
        EXPECT_EQ(image.document(), normaliseLineEnds(bytesOf(sampleDocument)));
    }
}

// `damage` changes a fresh image in place, and `expectedFault` is a piece of the message that the
// reader must then give.
struct RefusalCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* expectedFault;
};

TEST(ReaderTest, RefusesFilesThatBreakTheRules) {
    const uint16_t start = embeddedDocumentStart();
    // Reads the word anew at each call, so a row gets the table's address from the very file it is
    // about to damage.
    auto lineTableOf = [](const std::vector<uint8_t>& file) {
        return imageWordOf(file, LECTERN_IMAGE_OFFSET(lineTable));
    };
    const std::vector<RefusalCase> cases = {
        {"empty file", [](auto& file) { file.clear(); }, "not a DOS executable"},
        {"text file", [](auto& file) { file = bytesOf("Hello, world\r\n"); }, "not a DOS executable"},
        {"swapped signature", [](auto& file) { std::swap(file[0], file[1]); }, "not a DOS executable"},
        {"shorter than a header", [](auto& file) { file.resize(30); }, "truncated"},
        {"last byte missing", [](auto& file) { file.pop_back(); }, "truncated"},
        {"cut in half", [](auto& file) { file.resize(file.size() / 2); }, "truncated"},
        {"a byte appended", [](auto& file) { file.push_back(0); }, "the lengths disagree: the MZ header gives"},
        {"a LineTable entry appended, the MZ header left",
         [&](auto& file) {
             // The LineTable's address is also where the text ends, so the appended word is a
             // second end entry. With lineCount raised to match, the MZ header is the only thing
             // left that disagrees.
             uint16_t end = lineTableOf(file);
             file.push_back(static_cast<uint8_t>(end));
             file.push_back(static_cast<uint8_t>(end >> 8));
             setImageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount),
                            imageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount)) + 1);
         },
         "the lengths disagree: the MZ header gives"},
        {"one page too many", [](auto& file) { setFileWord(file, 0x04, static_cast<uint16_t>(file[4] + 1)); },
         "truncated"},
        {"last page over 512 bytes", [](auto& file) { setFileWord(file, 0x02, 0x0201); }, "page counts are invalid"},
        {"header of 2 paragraphs", [](auto& file) { setFileWord(file, 0x08, 2); }, "not a Lectern executable"},
        {"other entry point", [](auto& file) { setFileWord(file, 0x14, 0); }, "not a Lectern executable"},
        {"relocations", [](auto& file) { setFileWord(file, 0x06, 1); }, "not a Lectern executable"},
        {"another program's MZ",
         [](auto& file) {
             // The lengths are made to agree, 2 pages with 600 - 512 = 88 bytes in the last, so
             // the file passes as a complete DOS program and is refused for its header of 2
             // paragraphs.
             file.assign(600, 0xCC);
             file[0] = 'M';
             file[1] = 'Z';
             setFileWord(file, 0x02, 600 - 512);
             setFileWord(file, 0x04, 2);
             setFileWord(file, 0x08, 2);
         },
         "not a Lectern executable"},
        {"image too short for the record",
         [](auto& file) {
             file.resize(0x200);
             // With lengths that fit the 512 bytes left, the file is no longer "truncated" and the
             // reader gets as far as finding no room for the record.
             rewriteHeaderLengths(file);
         },
         "too short"},
        {"changed entry stub", [](auto& file) { file[imageOrigin + 3 - imageToFileDistance] ^= 1; }, "entry stub"},
        {"banner without its end-of-file byte",
         [](auto& file) { file[bannerEndOfFileOffset - imageToFileDistance] = ' '; }, "banner"},
        {"changed writePrompt", [](auto& file) { file[LECTERN_IMAGE_OFFSET(writePrompt) - imageToFileDistance] = 'X'; },
         "writePrompt"},
        {"changed ScanCodeTable",
         [](auto& file) { file[LECTERN_IMAGE_OFFSET(scanCodeTable) - imageToFileDistance] = 0; }, "ScanCodeTable"},
        {"fileNameField capacity FFh",
         [](auto& file) { file[LECTERN_IMAGE_OFFSET(fileNameField) - imageToFileDistance] = 0xFF; },
         "fileNameField's capacity is 255, not 64"},
        {"searchField capacity 64",
         [](auto& file) { file[LECTERN_IMAGE_OFFSET(searchField) - imageToFileDistance] = 64; },
         "searchField's capacity is 64, not 63"},
        {"lineNumberField without its NUL",
         [](auto& file) { file[LECTERN_IMAGE_OFFSET(lineNumberField) + 5 - imageToFileDistance] = '7'; },
         "lineNumberField has no NUL"},
        {"searchLength past the field",
         [](auto& file) { setImageWordOf(file, LECTERN_IMAGE_OFFSET(searchLength), 64); }, "searchLength is 64"},
        {"e_minalloc FFFFh", [](auto& file) { setFileWord(file, 0x0A, 0xFFFF); }, "e_minalloc is FFFFh"},
        {"e_minalloc one short",
         [](auto& file) { setFileWord(file, 0x0A, static_cast<uint16_t>(file[0x0A] + file[0x0B] * 256 - 1)); },
         "e_minalloc is"},
        {"stack inside the image", [](auto& file) { setFileWord(file, 0x10, 0x0200); }, "initial stack FFF0h:0200h"},
        {"stack at an odd offset", [](auto& file) { setFileWord(file, 0x10, 0xFFFD); }, "initial stack"},
        {"stack in another segment", [](auto& file) { setFileWord(file, 0x0E, 0x0000); }, "initial stack 0000h:FFFEh"},
        {"lineCount 0", [](auto& file) { setImageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount), 0); }, "lineCount is 0"},
        {"lineCount one too many",
         [](auto& file) {
             // Five entries need 10 bytes where the file has 8 after the table's start, so the
             // table would run past the end of the file.
             setImageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount),
                            imageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount)) + 1);
         },
         "the lengths disagree: the LineTable at"},
        {"lineCount one too few",
         [](auto& file) {
             // Three entries leave 2 bytes of the file unaccounted for. The next row takes those
             // bytes away as well and so reaches a different check.
             setImageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount),
                            imageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount)) - 1);
         },
         "the lengths disagree: the LineTable at"},
        {"LineTable without its end entry",
         [](auto& file) {
             // Count, file and header all lose one entry and agree again. What is left ends with
             // the third line's start, 20 bytes in, instead of the text's end at 27.
             setImageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount),
                            imageWordOf(file, LECTERN_IMAGE_OFFSET(lineCount)) - 1);
             file.resize(file.size() - 2);
             // Has to follow the resize, as the lengths are taken from the file's present size.
             rewriteHeaderLengths(file);
         },
         "is not the end of the text"},
        {"lineTable moved",
         [&](auto& file) { setImageWordOf(file, LECTERN_IMAGE_OFFSET(lineTable), lineTableOf(file) + 2); },
         "the lengths disagree: the LineTable at"},
        {"documentLength past the record",
         [&](auto& file) { setImageWordOf(file, LECTERN_IMAGE_OFFSET(documentLength), lineTableOf(file)); },
         "bytes of text do not fit between the record and the LineTable"},
        {"documentLength one too many",
         [&](auto& file) {
             // The length becomes 28 while the table stays where it is. A text that ends at the
             // table would then begin one byte before the place entry 0 gives, and that is the
             // fault expected.
             setImageWordOf(file, LECTERN_IMAGE_OFFSET(documentLength),
                            imageWordOf(file, LECTERN_IMAGE_OFFSET(documentLength)) + 1);
         },
         "entry 0"},
        {"entry 0 moved", [&](auto& file) { setImageWordOf(file, lineTableOf(file), start + 1); }, "entry 0"},
        {"entry 1 one byte late",
         [&](auto& file) { setImageWordOf(file, lineTableOf(file) + 2, imageWordOf(file, lineTableOf(file) + 2) + 1); },
         "damaged LineTable: entry 1"},
        {"entries not rising",
         [&](auto& file) { setImageWordOf(file, lineTableOf(file) + 4, imageWordOf(file, lineTableOf(file) + 2)); },
         "damaged LineTable: entry 2"},
        {"last entry short of the end",
         [&](auto& file) { setImageWordOf(file, lineTableOf(file) + 6, lineTableOf(file) - 2); },
         "damaged LineTable: entry 3"},
        {"LF inside a line", [&](auto& file) { file[start + 2 - imageToFileDistance] = '\n'; }, "damaged text: line 1"},
        {"CR without its LF", [&](auto& file) { file[start + 19 - imageToFileDistance] = 'x'; },
         "damaged text: line 2"},
        {"line end without its CR", [&](auto& file) { file[start + 18 - imageToFileDistance] = ' '; },
         "damaged text: line 2"},
        {"last line end lost",
         [&](auto& file) {
             // The two bytes before the LineTable are the third line's CR and LF. The table itself
             // is untouched, so the fault must be found in the text.
             file[lineTableOf(file) - 2 - imageToFileDistance] = 'x';
             file[lineTableOf(file) - 1 - imageToFileDistance] = 'y';
         },
         "damaged text: line 3"},
    };
    for (const RefusalCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new image for each row, so that damage does not add up from one to the next.
        std::vector<uint8_t> file = sampleImage();
        // The rows that damage the text use fixed offsets: byte 2 lies inside "first line", byte
        // 18 is the CR after "second" and byte 19 its LF. If the sample were changed, this would
        // stop the test before those rows hit the wrong bytes.
        ASSERT_EQ(imageTextOf(file, start, 19), "first line\r\nsecond\r");  // where the damage goes
        testCase.damage(file);
        Result<ImageFile> image = readImage(file);
        ASSERT_TRUE(image.isError());
        EXPECT_NE(image.error().fault.find(testCase.expectedFault), std::string::npos) << image.error().fault;
    }
}

// A file whose length is a whole number of pages, as the builder writes it (e_cblp 0200h, which
// (pages - 1) * 512 + e_cblp makes the file's length) and with the 0 that DOS reads as a full page.
TEST(ReaderTest, TakesEitherFormOfAFullLastPage) {
    // One line adds its text, its CR LF and a LineTable entry to the empty document's image.
    size_t emptyLength = build("").fileBytes.size() + 4;
    // Fills the last page exactly: if the length were 100 bytes into a page, 412 letters would be
    // added. The outer remainder turns a full 512 into 0 when the length is a whole number of
    // pages already.
    std::string line((mzPageSize - emptyLength % mzPageSize) % mzPageSize, 'x');
    BuiltImage built = build(line + "\n");
    // Checks the sum above against the real file; on any other length the two header values below
    // would not describe a full last page.
    ASSERT_EQ(built.fileBytes.size() % mzPageSize, 0u);
    // The type is written out for both values because a braced list in a range loop needs elements
    // of one type.
    for (uint16_t lastPageBytes : {uint16_t{0x0200}, uint16_t{0}}) {
        SCOPED_TRACE("e_cblp " + std::to_string(lastPageBytes));
        std::vector<uint8_t> file = built.fileBytes;
        setFileWord(file, 0x02, lastPageBytes);
        ImageFile image = readOrFail(file);
        EXPECT_EQ(image.document(), bytesOf(line + "\r\n"));
        EXPECT_TRUE(image.matchesEmbeddedFixedPart);
    }
}

// The banner's first line is the builder's own wording: the reader takes the version from it when
// it reads "Lectern 1.2.3 ...", and refuses no other line, whatever bytes it holds.
TEST(ReaderTest, TakesAnyToolLineAndReadsTheVersionWhereItHasThatForm) {
    struct Case {
        std::string toolLine;
        std::string version;
    };
    // A version is taken only when digits and dots directly follow "Lectern " and end at a blank
    // or at the end of the line: "1.0-beta", "v1.0" and ".1" give none, while "2.10.3 (c) someone"
    // gives "2.10.3".
    for (const Case& example : std::vector<Case>{{"Lectern document viewer, version 1.0", ""},
                                                 {"Lectern 1.0-beta", ""},
                                                 {"Lectern v1.0", ""},
                                                 {"Lectern .1", ""},
                                                 {"Lectern 1.0", "1.0"},
                                                 {"Lectern 2.10.3 (c) someone", "2.10.3"},
                                                 {"Lectern \x1B]0;owned\x07", ""},
                                                 {"", ""}}) {
        SCOPED_TRACE(example.toolLine);
        std::vector<uint8_t> file = sampleImage();
        std::string line = example.toolLine;
        // The line is filled with blanks to the width of its field, so the copy covers the whole
        // of the old wording and nothing beyond it.
        line.resize(bannerToolLineWidth, ' ');
        std::copy(line.begin(), line.end(), file.begin() + bannerOffset - imageToFileDistance);
        ImageFile image = readOrFail(file);
        // The blanks that fill the field are not part of what comes back, but control bytes such
        // as 1Bh are returned as they stand.
        EXPECT_EQ(image.toolLine, example.toolLine);
        EXPECT_EQ(image.version, example.version);
        // The tool line is left out of the comparison with the embedded viewer, like the stored
        // settings.
        EXPECT_TRUE(image.matchesEmbeddedFixedPart);
    }
}

TEST(ReaderTest, EveryTruncationIsRefused) {
    const std::vector<uint8_t> file = sampleImage();
    // Runs from the empty file to one byte short of the whole. The fault differs along the way, so
    // only the refusal is checked.
    for (size_t length = 0; length < file.size(); ++length) {
        Result<ImageFile> image =
            readImage(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
        // Ends the test at the first length that is accepted, instead of reporting a failure for
        // each one after it.
        ASSERT_TRUE(image.isError()) << length << " bytes";
    }
}

// ---- The extended layout: 12,000 short lines, three chunks.

std::vector<uint8_t> extendedSampleImage() {
    // With CR LF the text comes to 132,894 bytes, more than two segments of 65,536, so three
    // chunks are the least it can take. No layout is asked for: the builder goes over to the
    // extended one by itself.
    std::string document;
    for (int line = 1; line <= 12000; ++line)
        document += "line " + std::to_string(line) + "\n";
    return build(document).fileBytes;
}

TEST(ReaderTest, ReadsTheChunksOfAnExtendedImage) {
    ImageFile image = readOrFail(extendedSampleImage());
    EXPECT_EQ(image.layout, ImageLayout::extended);
    EXPECT_TRUE(image.matchesEmbeddedFixedPart);
    ASSERT_EQ(image.chunks.size(), 3u);
    // The extended layout has a fixed part of its own, so the start has to be asked for with the
    // layout named.
    EXPECT_EQ(image.documentStart, embeddedDocumentStart(ImageLayout::extended));
    EXPECT_EQ(image.textLines(), 12000);
    // Starts at 1 to compare each chunk with the one before; equal first lines would mean a chunk
    // without lines.
    for (size_t chunk = 1; chunk < image.chunks.size(); ++chunk)
        EXPECT_GT(image.chunks[chunk].firstLine, image.chunks[chunk - 1].firstLine);
}

TEST(ReaderTest, RefusesExtendedImagesThatBreakTheRules) {
    const uint16_t directory = embeddedDocumentStart(ImageLayout::extended);
    // The chunk entries follow the directory's fixed fields directly. The offset is 32 bits wide
    // because places in the chunks can lie beyond 64 KB.
    const uint32_t entries = directory + sizeof(ChunkDirectory);
    // `field` is a byte offset within a ChunkEntry, taken with offsetof, so the rows keep working
    // if the members change order.
    auto entryWord = [&](uint16_t chunk, size_t field) { return entries + chunk * sizeof(ChunkEntry) + field; };
    // An entry gives its chunk's place as a segment, in units of 16 bytes, so segment 1000h means
    // image offset 10000h.
    auto chunkStart = [&](const std::vector<uint8_t>& file, uint16_t chunk) {
        return imageWordOf(file, entryWord(chunk, offsetof(ChunkEntry, segment))) * 16u;
    };
    // The lineTable word of an entry counts from the chunk's own start, so both words are needed
    // to find the table in the file.
    auto chunkTable = [&](const std::vector<uint8_t>& file, uint16_t chunk) {
        return chunkStart(file, chunk) + imageWordOf(file, entryWord(chunk, offsetof(ChunkEntry, lineTable)));
    };
    // The cast brings the sum back to 16 bits, which lets a row pass -1 as well as a positive
    // step.
    auto addWord = [](std::vector<uint8_t>& file, uint32_t offset, int delta) {
        setImageWordOf(file, offset, static_cast<uint16_t>(imageWordOf(file, offset) + delta));
    };
    // The row that loses a line end relies on the second chunk beginning with a line that has a
    // four-digit number: "line " and the digits take 9 bytes, so byte 9 is the CR.
    const std::vector<RefusalCase> cases = {
        {"no chunks", [&](auto& file) { setImageWordOf(file, directory + offsetof(ChunkDirectory, chunkCount), 0); },
         "it names 0 chunks"},
        {"chunks enough for the whole file",
         [&](auto& file) { setImageWordOf(file, directory + offsetof(ChunkDirectory, chunkCount), 0xFFFF); },
         "it names 65535 chunks"},
        {"directory in the record",
         [&](auto& file) { setImageWordOf(file, LECTERN_IMAGE_OFFSET(documentLength), 0x0300); },
         "damaged chunk directory: it would lie at 0300h"},
        {"second chunk at the first's line",
         [&](auto& file) { setImageWordOf(file, entryWord(1, offsetof(ChunkEntry, firstLine)), 0); },
         "chunk 0 starts at line 0 and the next at 0"},
        {"second chunk over the first",
         [&](auto& file) { addWord(file, entryWord(1, offsetof(ChunkEntry, segment)), -1); }, "chunk 1 at segment"},
        {"first chunk larger than a segment",
         [&](auto& file) { setImageWordOf(file, entryWord(0, offsetof(ChunkEntry, lineTable)), 0xFFF0); },
         "more than a segment holds (65520)"},
        {"last chunk past the image",
         [&](auto& file) { addWord(file, entryWord(2, offsetof(ChunkEntry, segment)), 1); }, "chunk 2 at segment"},
        {"entry of the first chunk a byte late", [&](auto& file) { addWord(file, chunkTable(file, 0) + 2, 1); },
         "damaged LineTable: chunk 0's entry 1"},
        {"entry 0 of the last chunk moved", [&](auto& file) { addWord(file, chunkTable(file, 2), 2); },
         "chunk 2's entry 0"},
        {"line end lost in the second chunk",
         [&](auto& file) { file[chunkStart(file, 1) + 9 - imageToFileDistance] = 'x'; },
         "does not end with a CR LF within chunk 1"},
        {"lines counted short", [&](auto& file) { addWord(file, LECTERN_IMAGE_OFFSET(lineCount), -1); },
         "starts at line"},
        {"paragraphs a program needs",
         [&](auto& file) { addWord(file, directory + offsetof(ChunkDirectory, programParagraphs), -1); },
         "programParagraphs"},
        {"memory message without its end",
         [&](auto& file) {
             // A DOS message ends at "$". All memoryMessageSize bytes are overwritten, so none can
             // be left in the field, and the chunk entries after it stay intact.
             std::fill_n(file.begin() + (directory + offsetof(ChunkDirectory, memoryMessage) - imageToFileDistance),
                         memoryMessageSize, 'x');
         },
         "memory message has no \"$\""},
        {"go-to-line field of four", [&](auto& file) { file[directory - imageToFileDistance] = 4; },
         "capacity is 4, not 5"},
        {"stack at the top of the segment", [](auto& file) { setFileWord(file, 0x10, 0xFFFE); },
         "is not in the record's stack area"},
        {"bytes past the last chunk",
         [](auto& file) {
             // Sixteen bytes are one paragraph. They belong to no chunk, and with the header
             // rewritten to count them, only the end of the last chunk shows that they are there.
             file.insert(file.end(), 16, 0);
             // The extended layout's header is needed here; rewriteHeaderLengths would put the
             // basic layout's in its place.
             MzHeader header = lecternExtendedHeader(static_cast<uint32_t>(file.size() - mzHeaderSize));
             std::array<uint8_t, mzHeaderSize> bytes = encodeHeader(header);
             std::copy(bytes.begin(), bytes.end(), file.begin());
         },
         "the last chunk ends at"},
    };
    for (const RefusalCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::vector<uint8_t> file = extendedSampleImage();
        testCase.damage(file);
        Result<ImageFile> image = readImage(file);
        ASSERT_TRUE(image.isError());
        EXPECT_NE(image.error().fault.find(testCase.expectedFault), std::string::npos) << image.error().fault;
    }
}

TEST(ReaderTest, EveryTruncationOfAnExtendedImageIsRefused) {
    const std::vector<uint8_t> file = extendedSampleImage();
    // Steps of 499 keep this to some 300 lengths in a file of over 150,000 bytes. As 499 is 13
    // short of a page, each cut falls at another place within its page.
    for (size_t length = 0; length < file.size(); length += 499) {
        Result<ImageFile> image =
            readImage(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
        ASSERT_TRUE(image.isError()) << length << " bytes";
    }
}

}  // namespace
}  // namespace lectern::testing
