// lectern info: what an executable holds, and with --layout where every item of it lies.

#include <cstdio>
#include <cstring>

#include "base/hex_text.h"
#include "cli/arguments.h"
#include "cli/executable.h"
#include "cli/shown_text.h"
#include "cli/viewer_image.h"
#include "frontend/common/code_page_glyphs.h"
#include "frontend/common/glyphs.h"
#include "image/layout_items.h"
#include "image/reader.h"

namespace lectern::cli {
namespace {

namespace infoOption {
constexpr OptionName layout{"layout"};
constexpr OptionName raw{"raw"};
}  // namespace infoOption

// The 0 means that neither option has a one-letter form.
const std::vector<OptionDefinition> infoOptions = {
    {infoOption::layout, 0, OptionValue::none},
    {infoOption::raw, 0, OptionValue::none},
};

// How texts from the image are shown: as the PC's glyphs of the image's code page in UTF-8, or
// with --raw every byte outside printable ASCII as \xNN. Either way nothing taken from an image
// reaches the terminal as a control byte: the control range shows as the PC's symbols for it, and
// the quote and the backslash are escaped.
struct TextForm {
    // True with --raw: bytes outside printable ASCII become \xNN, and the glyph table is not
    // consulted.
    bool escapes;
    // A reference, not a copy: passing a TextForm by value is cheap, but the table has to outlive
    // every TextForm that refers to it.
    const common::GlyphTable& glyphs;
};

// Bytes that show no glyph a reader could tell from a blank: NUL and the non-breaking space FFh.
bool showsNoGlyph(uint8_t byte) { return byte == 0x00 || byte == 0xFF; }

// Turns bytes into text fit for the terminal, one byte at a time. The order of the tests matters:
// the quote and the backslash are printable ASCII too, so they must be caught before the range
// test or they would go out unescaped. The bytes 41h 22h 00h give A\"\x00 in either form, while
// 01h gives a glyph normally and \x01 with --raw.
std::string escaped(TextForm form, const uint8_t* bytes, size_t size) {
    std::string text;
    for (size_t index = 0; index < size; ++index) {
        uint8_t byte = bytes[index];
        if (byte == '"' || byte == '\\') {
            text.push_back('\\');
            text.push_back(static_cast<char>(byte));
        } else if (byte >= 0x20 && byte < 0x7F) {
            text.push_back(static_cast<char>(byte));
        } else if (!form.escapes && !showsNoGlyph(byte)) {
            // 7Fh comes here along with the control range and the upper half, since the ASCII test
            // above ends at 7Eh.
            text += common::utf8Of(form.glyphs[byte]);
        } else {
            // Only the two digits are kept from hexText's result, as \xNN has no room for anything
            // after them.
            text += "\\x" + hexText(byte, 2).substr(0, 2);
        }
    }
    return text;
}

std::string quoted(TextForm form, const uint8_t* bytes, size_t size) {
    return "\"" + escaped(form, bytes, size) + "\"";
}

// Goes by the string's size and not by a terminator, so a NUL within the text shows as \x00
// instead of ending it.
std::string quoted(TextForm form, const std::string& text) {
    return quoted(form, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// An InputField's text runs up to its first NUL.
template <uint8_t Capacity>
std::string fieldText(TextForm form, const InputField<Capacity>& field) {
    // The scan is bounded by Capacity, so a field that is full and has no NUL is still read only
    // that far. The capacity printed is the one stored in the field, not the template's number.
    size_t length = 0;
    while (length < Capacity && field.text[length] != 0)
        ++length;
    return quoted(form, field.text, length) + " (capacity " + std::to_string(field.capacity) + ")";
}

// headerText is NULs, the title, NULs: the runs are counted rather than spelt out.
std::string headerTextShape(TextForm form, const uint8_t* header) {
    // Finds the title by its first and last bytes that are not NUL. With 30 NULs, "Manual" and
    // NULs to the end, before is 30 and end is 36, and the result reads: 30 NULs, "Manual", then
    // headerTextSize - 36 NULs. A NUL between two parts of the title stays inside the quotes as
    // \x00.
    size_t before = 0;
    while (before < headerTextSize && header[before] == 0)
        ++before;
    // This return is also what keeps the backward scan below in bounds: past it at least one byte
    // is not NUL, so the scan stops before end reaches 0.
    if (before == headerTextSize)
        return std::to_string(headerTextSize) + " NULs";
    size_t end = headerTextSize;
    while (header[end - 1] == 0)
        --end;
    return std::to_string(before) + " NULs, " + quoted(form, header + before, end - before) + ", " +
           std::to_string(headerTextSize - end) + " NULs";
}

// For lines stored at a fixed width and filled up with blanks. Only 20h is cut, and a line of
// nothing but blanks comes out as an empty pair of quotes.
std::string trailingBlanksRemoved(TextForm form, const uint8_t* bytes, size_t size) {
    while (size > 0 && bytes[size - 1] == ' ')
        --size;
    return quoted(form, bytes, size);
}

// An empty name still takes up its column, which is how later lines of one entry line up under the
// first. The value is printed as a C string; that loses nothing, because escaped() never puts a
// NUL in its result.
void printLine(const char* name, const std::string& value) { std::printf("  %-22s %s\n", name, value.c_str()); }

// A byte that is none of the four known motions is shown as plain hex, so a strange image is still
// described and not refused.
std::string motionText(uint8_t motion) {
    switch (motion) {
    case motionNone:
        return "00h (none)";
    case motionForward:
        return "01h (auto-scroll forward)";
    case motionBackward:
        return "FFh (auto-scroll backward)";
    case motionGoToTop:
        return "FEh (go to the top)";
    default:
        return hexByte(motion);
    }
}

std::string builtByText(TextForm form, const ImageFile& image) {
    // A version holds only numbers and dots; any other banner line is shown quoted, whatever it holds.
    std::string version = !image.version.empty() ? "Lectern " + image.version
                          : image.toolLine.empty()
                              ? "an unnamed Lectern version"
                              : "a Lectern viewer whose banner reads " + quoted(form, image.toolLine);
    // The match is a comparison of its own, apart from the version text above. The two are
    // reported side by side because an image can name a version and yet hold other viewer code.
    if (image.matchesEmbeddedFixedPart)
        return version + ", the same viewer as this lectern embeds";
    return version + ", with viewer code other than this lectern embeds";
}

// The stored code page, and that DOS shows the text through its own.
std::string codePageText(const ImageFile& image) {
    // Empty when the stored byte stands for no known code page; the byte itself is then shown, so
    // the reader can see what the image holds.
    std::optional<DosCodePage> page = dosCodePageStored(image.record.codePage);
    if (!page)
        return "unknown (the stored byte " + hexByte(image.record.codePage) +
               " names none this lectern knows): texts show as code page 437";
    const DosCodePageFacts& facts = factsOf(*page);
    return std::to_string(facts.number) + " (" + facts.scripts +
           "); on DOS the machine's own code page decides what the screen shows";
}

// DOS's TYPE stops at the first 1Ah: past the header it is the banner's, but the header's page
// counts can hold one for some lengths.
std::string listingText(const ImageFile& image) {
    // bannerEndOfFileOffset counts in the program's segment, so the distance is taken off to index
    // the file's bytes. The loop ends just before the banner's own 1Ah, which makes any hit an
    // earlier one. A page count of 26 is 1Ah, for example, as a file of 13,000 bytes has: 25 full
    // pages of 512 bytes and 200 bytes more.
    const size_t bannerEnd = bannerEndOfFileOffset - imageToFileDistance;
    for (size_t offset = 0; offset < bannerEnd; ++offset)
        if (image.fileBytes[offset] == endOfFileByte)
            return "stops early, at the 1Ah at file offset " + hexWord(static_cast<uint16_t>(offset)) +
                   (offset < mzHeaderSize ? " in the MZ header" : " before the banner's end");
    return "stops at the banner's 1Ah, file offset " + hexWord(static_cast<uint16_t>(bannerEnd));
}

void printSummary(TextForm form, const std::string& path, const ImageFile& image) {
    const ImageData& record = image.record;
    std::printf("%s\n", shownText(path).c_str());
    printLine("file length", std::to_string(image.fileBytes.size()) + " bytes");
    printLine("built by", builtByText(form, image));
    printLine("title", quoted(form, image.title()));
    printLine("code page", codePageText(image));
    // The two layouts keep the text in different places. In the extended one the length comes from
    // the image as a whole and the start from the first chunk, so chunks must not be empty there;
    // in the standard one both lie in the program's segment.
    if (image.layout == ImageLayout::extended) {
        printLine("layout", "extended: the text in " + std::to_string(image.chunks.size()) +
                                " chunks after the program's segment, each with its own LineTable");
        // A segment counts paragraphs of 16 bytes, so segment 1000h is offset 10000h. That no
        // longer fits four hex digits, hence five.
        printLine("document", std::to_string(image.documentLength()) + " bytes from segment offset " +
                                  hexText(image.chunks.front().segment * 16u, 5) + ", chunk directory at " +
                                  hexWord(image.documentStart) + " (documentStart)");
    } else {
        printLine("layout", "standard: the text and its LineTable in the program's segment");
        printLine("document", std::to_string(record.documentLength) + " bytes at " + hexWord(image.documentStart) +
                                  " (documentStart)");
    }
    // lineCount counts LineTable entries, one more than there are lines: 121 is shown as 120 lines
    // and the end entry.
    printLine("line count", std::to_string(record.lineCount) + " (" + std::to_string(record.lineCount - 1) +
                                " lines and the end entry)");
    // Left out for the extended layout, where each chunk has its own LineTable and a single offset
    // would say nothing; --layout lists them.
    if (image.layout == ImageLayout::standard)
        printLine("LineTable", "at " + hexWord(record.lineTable));
    // The end can lie past FFFFh. Cut to 16 bits, 12345h would show as 2345h, so larger values
    // take the five-digit form.
    printLine("image", std::to_string(image.imageLength()) + " bytes, 0100h to " +
                           (image.imageEnd() > 0xFFFF ? hexText(image.imageEnd(), 5)
                                                      : hexWord(static_cast<uint16_t>(image.imageEnd()))));
    printLine("listed as text", listingText(image));
    // Only the first notice line carries the label. Offsets are those in the program's segment and
    // are converted to file offsets before the bytes are read.
    for (uint8_t line = 0; line < bannerNoticeLineCount; ++line) {
        uint16_t offset = bannerNoticeLineOffset(line);
        printLine(line == 0 ? "notice" : "", trailingBlanksRemoved(form, &image.fileBytes[offset - imageToFileDistance],
                                                                   bannerNoticeLineWidths[line]));
    }
}

// Goes through the field table by pointer to member, so a field added to mzHeaderFields is printed
// without a change here. The signature alone is shown as text, and as an empty pair of quotes when
// it is not mzSignature; the others are shown in hex and decimal.
void printHeader(TextForm form, const MzHeader& header) {
    std::printf("\nMZ header\n");
    for (const MzHeaderField& field : mzHeaderFields) {
        uint16_t value = header.*field.member;
        std::string shown = field.member == &MzHeader::signature
                                ? quoted(form, reinterpret_cast<const uint8_t*>("MZ"), value == mzSignature ? 2 : 0)
                                : hexWord(value) + " " + std::to_string(value);
        std::printf("  %s %-10s %-12s %s\n", hexByte(field.fileOffset).c_str(), field.shortName, shown.c_str(),
                    field.meaning);
    }
}

// The item's size picks the read: one byte for size 1, a 16-bit word for anything else. The table
// must therefore hold no flag wider than a word.
uint16_t flagValue(const ImageFile& image, const LayoutItem& item) {
    return item.size == 1 ? image.imageByte(item.offset) : image.imageWord(item.offset);
}

void printSettings(TextForm form, const ImageFile& image) {
    const ImageData& record = image.record;
    std::printf("\nStored settings\n");
    // The flags come from the table and two of them get extra words, found by name. Renaming
    // pendingMotion or pendingBookmark in the table would drop those words without an error.
    for (const LayoutItem& item : viewerFlagItems) {
        // pendingBookmark holds a digit as its ASCII character, so 35h is shown with "(bookmark
        // 5)". Any other value, such as 0, falls through to plain hex.
        uint16_t value = flagValue(image, item);
        if (std::strcmp(item.name, "pendingMotion") == 0)
            printLine(item.name, motionText(static_cast<uint8_t>(value)));
        else if (std::strcmp(item.name, "pendingBookmark") == 0 && value >= '0' && value <= '9')
            printLine(item.name, hexByte(static_cast<uint8_t>(value)) + " (bookmark " + static_cast<char>(value) + ")");
        else
            printLine(item.name, item.size == 1 ? hexByte(static_cast<uint8_t>(value)) : hexWord(value));
    }
    printLine("autoScrollDirection", hexByte(record.autoScrollDirection));
    printLine("textAttribute", hexByte(record.textAttribute));
    printLine("topLine", std::to_string(record.topLine));
    printLine("columnOffset", std::to_string(record.columnOffset));
    printLine("insertMode", hexByte(record.insertMode));
    printLine("fileNameField", fieldText(form, record.fileNameField));
    printLine("searchField", fieldText(form, record.searchField));
    printLine("searchLength", std::to_string(record.searchLength));
    printLine("lineNumberField", fieldText(form, record.lineNumberField));
    // Shown at its full fixed width, so blanks that fill it up stay visible, unlike those of the
    // notice lines.
    printLine("footer key list", quoted(form, record.footerText, footerKeyListWidth));
    printLine("headerText", headerTextShape(form, record.headerText));
}

void printItem(uint16_t offset, uint32_t size, const std::string& name) {
    std::printf("  %s %6u  %s\n", hexWord(offset).c_str(), size, name.c_str());
}

// The chunk directory, then each chunk at its segment (paragraphs from the PSP) and its offsets there.
void printExtendedLayout(const ImageFile& image) {
    // The directory has one entry more than there are chunks: three chunks make the ChunkDirectory
    // and four ChunkEntry records.
    const size_t directorySize = sizeof(ChunkDirectory) + (image.chunks.size() + 1) * sizeof(ChunkEntry);
    printItem(image.documentStart, static_cast<uint32_t>(directorySize), "chunk directory");
    std::printf("  Chunks (segment as paragraphs from the PSP, offsets in that segment)\n");
    for (size_t index = 0; index < image.chunks.size(); ++index) {
        const ChunkEntry& chunk = image.chunks[index];
        uint16_t lastLine = index + 1 < image.chunks.size() ? image.chunks[index + 1].firstLine : image.textLines();
        std::printf("  %s  lines %u to %u: text 0000h %6u, LineTable %s %6u\n", hexWord(chunk.segment).c_str(),
                    chunk.firstLine + 1u, static_cast<unsigned>(lastLine), chunk.lineTable,
                    hexWord(chunk.lineTable).c_str(), 2u * (lastLine - chunk.firstLine + 1u));
    }
    std::printf("  %s        end of the image\n", hexText(image.imageEnd(), 5).c_str());
}

void printLayout(const ImageFile& image) {
    std::printf(
        "\nLayout (offsets in the program's segment, sizes in bytes)\n"
        "  The data items form one packed record right after the entry stub and the\n"
        "  banner; all viewer code follows the record, and the document starts where the\n"
        "  fixed part ends (documentStart %s).\n",
        hexWord(image.documentStart).c_str());
    printItem(imageOrigin, entryStubSize, "entry stub");
    printItem(bannerOffset, bannerSize, "type-out banner");
    for (const LayoutItem& item : recordItems) {
        printItem(item.offset, item.size, item.name);
        // The item that holds the flags is told by its offset. Its members follow it, indented,
        // and lie within the size already printed, so they must not be added to it again.
        if (item.offset != LECTERN_IMAGE_OFFSET(flags))
            continue;
        for (const LayoutItem& flag : viewerFlagItems)
            printItem(flag.offset, flag.size, std::string("  ") + flag.name);
    }
    // The size is the distance from the start of the code to the document, since the code runs
    // right up to documentStart.
    printItem(viewerCodeOffset, static_cast<uint32_t>(image.documentStart - viewerCodeOffset), "viewer code");
    // The chunk listing prints the text, the LineTables and the end of the image itself, so the
    // rows below are for the standard layout only.
    if (image.layout == ImageLayout::extended) {
        printExtendedLayout(image);
        return;
    }
    printItem(image.documentStart, image.record.documentLength, "document text");
    // Each entry takes two bytes and lineCount includes the end entry: 121 entries are 242 bytes.
    printItem(image.record.lineTable, 2u * image.record.lineCount, "LineTable");
    std::printf("  %s         end of the image\n", hexWord(static_cast<uint16_t>(image.imageEnd())).c_str());
}

}  // namespace

const CommandHelp infoCommandHelp = {
    "info FILE [--layout] [--raw]",
    "show what a Lectern executable holds",
    "Checks that FILE is a sound Lectern executable and prints its MZ header, the\n"
    "Lectern version that built it, its title, its code page, the document's length\n"
    "and line count, the LineTable's offset and every stored setting. Texts show as\n"
    "the glyphs that the PC shows in that code page, in UTF-8.\n"
    "\n"
    "Options:\n"
    "  --layout            also list the offset and size of every item of the image\n"
    "  --raw               show the bytes of texts outside printable ASCII as \\xNN\n"
    "                      rather than as the PC's glyphs\n"
    "\n"
    "Example:\n"
    "  lectern info MANUAL.EXE --layout\n",
};

// Reads and checks the executable first and prints only after that, so a file that is refused
// leaves standard output empty and gives just the error.
CommandResult runInfoCommand(const std::vector<std::string>& arguments) {
    const ViewerArguments given = TRY(parseViewerArguments(arguments, infoOptions, FileNoun::executable));
    const ParsedArguments& parsed = given.parsed;
    const ImageFile image = TRY(readExecutable(given.path));
    const TextForm form{parsed.has(infoOption::raw), common::glyphTableOf(image.codePage())};

    printSummary(form, given.path, image);
    printHeader(form, image.header);
    printSettings(form, image);
    if (parsed.has(infoOption::layout))
        printLayout(image);
    // The result is not looked at here: a failed write sets the stream's error flag, which main
    // checks before it settles the exit status.
    std::fflush(stdout);
    return Nothing{};
}

}  // namespace lectern::cli
