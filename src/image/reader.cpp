// Validating an executable step by step: the MZ header, the fixed part, the document words of the
// record, and the LineTable against the text.

#include "image/reader.h"

#include <algorithm>
#include <cstring>

#include "base/hex_text.h"
#include "image/embedded_fixed_part.h"
#include "image/layout_items.h"

namespace lectern {
namespace {

// Takes an executable's bytes and returns an ImageFile once its checks pass, or an Error for the
// first mismatch. readImage runs the checks in an order in which earlier ones make later reads
// possible: file length and header, then the copied record and the layout it selects, the fixed
// part, and last the text with its line tables. The standard layout has one text and one
// LineTable, both placed by the record; the extended layout has a directory of chunks, each with
// its own text and table. The ImageFile methods at the end rely on these results and do no range
// checks of their own.
constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t lineFeed = 0x0A;
constexpr char notLectern[] = "not a Lectern executable: ";
constexpr char toolLinePrefix[] = "Lectern ";

Error fault(std::string text) { return Error{std::move(text)}; }

// Later checks take the image's length from the file's size, so the header must declare exactly
// that size: extra bytes at the end are refused just as missing ones are.
Result<Nothing> checkHeader(const std::vector<uint8_t>& file, const MzHeader& header) {
    // e_cblp 0 and 512 both say the last page is full: DOS reads 0 as a whole page.
    if (header.lastPageBytes > mzPageSize || header.pageCount == 0)
        return fault("the MZ header's page counts are invalid (e_cp " + hexWord(header.pageCount) + ", e_cblp " +
                     hexWord(header.lastPageBytes) + ")");
    // pageCount is at least 1 here, so taking off the last page's 512 bytes cannot go below zero.
    uint32_t declared = fileLengthFromPages(header);
    if (declared > file.size())
        return fault("truncated: the MZ header gives " + std::to_string(declared) + " bytes, the file has " +
                     std::to_string(file.size()));
    if (declared < file.size())
        return fault("the lengths disagree: the MZ header gives " + std::to_string(declared) + " bytes, the file has " +
                     std::to_string(file.size()));
    // The fixed header length is what makes imageToFileDistance a constant; every conversion from
    // image offset to file position in this code depends on it.
    if (header.headerParagraphs != mzHeaderParagraphs)
        return fault(notLectern + std::string("its MZ header is ") + std::to_string(header.headerParagraphs) +
                     " paragraphs long, not 4");
    if (header.relocationCount != 0)
        return fault(notLectern + std::string("it has relocations"));
    if (header.initialCodeSegment != 0xFFF0 || header.initialInstructionPointer != imageOrigin)
        return fault(notLectern + std::string("it starts at ") + hexWord(header.initialCodeSegment) + ":" +
                     hexWord(header.initialInstructionPointer) + ", not FFF0h:0100h");
    return Nothing{};
}

// The viewer owns the whole segment at its PSP: the minimum allocation makes the image up to 64 KiB,
// and DOS starts it on a stack in that segment above the image (the entry stub moves SP into the
// image's own stack area before anything is pushed, but an interrupt may push at once).
Result<Nothing> checkMemoryWords(const std::vector<uint8_t>& file, const MzHeader& header) {
    const uint32_t imageLength = static_cast<uint32_t>(file.size()) - mzHeaderSize;
    // Computed before the length limit is tested but used only after it, so a minimum allocation
    // that wrapped for an overlong image is never compared.
    const MzHeader expected = lecternHeader(imageLength);
    if (imageLength > imageLimit - imageOrigin)
        return fault(notLectern + std::string("its image is ") + std::to_string(imageLength) +
                     " bytes and would end past FFF0h");  // only the extended layout's goes on past its segment
    if (header.minimumExtraParagraphs != expected.minimumExtraParagraphs)
        return fault("damaged MZ header: e_minalloc is " + hexWord(header.minimumExtraParagraphs) + ", but the " +
                     std::to_string(imageLength) + "-byte image needs " + hexWord(expected.minimumExtraParagraphs) +
                     " to own its 64 KiB segment");
    const uint32_t imageEnd = imageOrigin + imageLength;
    // SP 0 counts as 10000h, because the first push wraps to FFFEh. The local name hides the
    // layout's stackTop, which checkExtendedMemoryWords uses.
    const uint32_t stackTop = header.initialStackPointer == 0 ? 0x10000 : header.initialStackPointer;
    // SP need not be the builder's FFFEh; it needs room for one word above the image. An image of
    // 1000 bytes ends at 04E8h, so 04EAh is the lowest SP accepted.
    if (header.initialStackSegment != expected.initialStackSegment || stackTop < imageEnd + 2 || stackTop % 2 != 0)
        return fault("damaged MZ header: the initial stack " + hexWord(header.initialStackSegment) + ":" +
                     hexWord(header.initialStackPointer) + " is not an even offset above the image's end (" +
                     hexWord(static_cast<uint16_t>(imageEnd)) + ") in the program's own segment (e_ss FFF0h)");
    return Nothing{};
}

// The extended layout's image holds text at the top of its segment: DOS must start it on the
// record's own stack, which the entry stub takes over, and give it the rest of its segment.
Result<Nothing> checkExtendedMemoryWords(const ImageFile& image) {
    const MzHeader expected = lecternExtendedHeader(image.imageLength());
    const MzHeader& header = image.header;
    if (header.minimumExtraParagraphs != expected.minimumExtraParagraphs)
        return fault("damaged MZ header: e_minalloc is " + hexWord(header.minimumExtraParagraphs) + ", but the " +
                     std::to_string(image.imageLength()) + "-byte image of the extended layout needs " +
                     hexWord(expected.minimumExtraParagraphs));
    const uint16_t stackBottom = LECTERN_IMAGE_OFFSET(stackArea);
    // A push writes below SP, so the lowest value leaves one word of the area, and stackTop
    // itself, the area's end, is still allowed.
    if (header.initialStackSegment != expected.initialStackSegment || header.initialStackPointer < stackBottom + 2 ||
        header.initialStackPointer > stackTop)
        return fault("damaged MZ header: the initial stack " + hexWord(header.initialStackSegment) + ":" +
                     hexWord(header.initialStackPointer) + " of an image of the extended layout is not in " +
                     "the record's stack area (" + hexWord(stackBottom) + " to " + hexWord(stackTop) +
                     ") of the program's own segment (e_ss FFF0h)");
    return Nothing{};
}

// The two vectors start at different places: the file has the header in front, the fixed part
// begins at the image's origin. Image offset 0100h is file byte 40h and fixed part byte 0. The
// range must lie inside both; for the record's items, readImage's minimum length check sees to
// that on the file's side.
bool sameImageBytes(const ImageFile& image, const std::vector<uint8_t>& fixedPart, uint16_t offset, uint16_t size) {
    return std::memcmp(&image.fileBytes[offset - imageToFileDistance], &fixedPart[offset - imageOrigin], size) == 0;
}

// The parts every Lectern image has alike: the entry stub, the banner's hint and end, the texts.
Result<Nothing> checkFixedPart(const ImageFile& image) {
    const std::vector<uint8_t>& fixedPart = embeddedFixedPart();
    if (!sameImageBytes(image, fixedPart, imageOrigin, entryStubSize))
        return fault(notLectern + std::string("its entry stub differs"));
    const uint16_t hintStart = bannerHintOffset - 1;  // the empty line before the hint
    // The + 1 takes in the 1Ah byte itself. The comparison starts at the hint's empty line because
    // the tool line further up may be worded freely.
    if (!sameImageBytes(image, fixedPart, hintStart, static_cast<uint16_t>(bannerEndOfFileOffset + 1 - hintStart)))
        return fault(notLectern + std::string("its banner does not end with the hint line and 1Ah at 0292h"));
    for (const LayoutItem& item : recordItems) {
        // Items of the other roles may differ between images. The handler table is compared in
        // matchesEmbedded, where a difference is a result and not an error.
        if (item.role != ItemRole::text && item.role != ItemRole::scanCodes)
            continue;
        if (!sameImageBytes(image, fixedPart, item.offset, item.size))
            return fault(notLectern + std::string("its ") + item.name + " differs");
    }
    return Nothing{};
}

// documentLength, lineCount and lineTable must place the text and its LineTable at the image's end,
// behind the record.
Result<Nothing> checkDocumentWords(const ImageFile& image) {
    const ImageData& record = image.record;
    // lineCount counts table entries, one more than there are lines, because the last entry marks
    // the text's end. With 0, the lineCount - 1 in checkLineTable would become 65535.
    if (record.lineCount == 0)
        return fault("damaged LineTable: lineCount is 0");
    // Summed in 32 bits, so that a table reaching past FFFFh cannot wrap round to a matching end.
    // A table at 3000h with 11 entries must end the image at 3016h.
    uint32_t tableEnd = record.lineTable + 2u * record.lineCount;
    if (tableEnd != image.imageEnd())
        return fault("the lengths disagree: the LineTable at " + hexWord(record.lineTable) + " with " +
                     std::to_string(record.lineCount) + " entries ends at " + hexText(tableEnd, 5) + ", the image at " +
                     hexText(image.imageEnd(), 4));
    // The first test keeps the difference from going negative. That difference is the text's
    // start, which readImage stores as documentStart once this check has passed.
    if (record.documentLength > record.lineTable || record.lineTable - record.documentLength < imageDataEnd)
        return fault("the lengths disagree: " + std::to_string(record.documentLength) +
                     " bytes of text do not fit between the record and the LineTable at " + hexWord(record.lineTable));
    return Nothing{};
}

// The viewer draws and searches a line up to its first CR or LF, and every line ends with CR LF: so
// each entry must be the byte after the previous line's CR LF, and the last one the text's end.
Result<Nothing> checkLineTable(const ImageFile& image) {
    const ImageData& record = image.record;
    // With lineCount 1 the loop does not run, and the final comparison then accepts only an empty
    // text.
    const uint16_t lastEntry = static_cast<uint16_t>(record.lineCount - 1);
    if (image.lineStart(0) != image.documentStart)
        return fault("damaged LineTable: entry 0 is " + hexWord(image.lineStart(0)) + ", the text starts at " +
                     hexWord(image.documentStart));
    // At the top of each round, position is the start of the current line and has already been
    // matched with that line's table entry.
    uint32_t position = image.documentStart;
    for (uint16_t line = 0; line < lastEntry; ++line) {
        while (position < record.lineTable && image.imageByte(static_cast<uint16_t>(position)) != carriageReturn &&
               image.imageByte(static_cast<uint16_t>(position)) != lineFeed)
            ++position;
        const std::string lineName = "line " + std::to_string(line + 1);
        if (position >= record.lineTable)
            return fault("damaged text: " + lineName + " runs into the LineTable without a CR LF");
        // The LF must lie before the table as well. Otherwise a CR as the text's last byte could
        // pair with a table byte that happens to be 0Ah.
        if (image.imageByte(static_cast<uint16_t>(position)) != carriageReturn || position + 1 >= record.lineTable ||
            image.imageByte(static_cast<uint16_t>(position + 1)) != lineFeed)
            return fault("damaged text: " + lineName + " holds a CR or LF at " + hexText(position, 4) +
                         " that is not a CR LF line end");
        position += 2;
        uint16_t next = image.lineStart(static_cast<uint16_t>(line + 1));
        if (next != position)
            return fault("damaged LineTable: entry " + std::to_string(line + 1) + " is " + hexWord(next) + ", but " +
                         lineName + " ends with the CR LF before " + hexText(position, 4));
    }
    // Finds text left over behind the last counted line. For the text "AB", CR LF, "C", CR LF
    // starting at S, the entries are S, S + 4 and S + 7, and the table lies at S + 7.
    if (position != record.lineTable)
        return fault("damaged LineTable: its last entry, " + hexWord(image.lineStart(lastEntry)) +
                     ", is not the end of the text, " + hexWord(record.lineTable));
    return Nothing{};
}

// Tells whether the viewer code is the embedded one for this layout. A difference only clears a
// flag in the result; the image is still accepted.
bool matchesEmbedded(const ImageFile& image) {
    const std::vector<uint8_t>& fixedPart = embeddedFixedPart(image.layout);
    // Comparing the starts first also fixes the length of the code comparison below, so that it
    // ends where the embedded code does.
    if (image.documentStart != embeddedDocumentStart(image.layout))
        return false;
    // The table holds offsets into the viewer code, so the two count as the same only together.
    const uint16_t handlers = LECTERN_IMAGE_OFFSET(keyHandlerTable);
    return sameImageBytes(image, fixedPart, handlers, sizeof(ImageData::keyHandlerTable)) &&
           sameImageBytes(image, fixedPart, viewerCodeOffset,
                          static_cast<uint16_t>(image.documentStart - viewerCodeOffset));
}

// The banner's first line, its trailing blanks removed. Its wording is the builder's own: only
// the lines' order and roles are fixed, so no wording is refused.
std::string toolLineOf(const ImageFile& image) {
    std::string line;
    for (uint16_t index = 0; index < bannerToolLineWidth; ++index)
        line.push_back(static_cast<char>(image.imageByte(static_cast<uint16_t>(bannerOffset + index))));
    // For a line of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the result is
    // empty.
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// The version of a tool line that reads "Lectern X.Y.Z ..." (dot-separated numbers, then a blank or
// the line's end), as this builder writes it; empty for any other line.
std::string versionIn(const std::string& toolLine) {
    // sizeof counts the literal's NUL, hence the - 1.
    const size_t prefixLength = sizeof(toolLinePrefix) - 1;
    if (toolLine.compare(0, prefixLength, toolLinePrefix) != 0)
        return std::string();
    // For "Lectern 1.2.3 x" the blank is at 13 and the prefix takes 8, so 5 characters are kept.
    // Without a blank, find gives npos and substr stops at the line's end.
    std::string version = toolLine.substr(prefixLength, toolLine.find(' ', prefixLength) - prefixLength);
    // A dot is accepted only right after a digit, which refuses ".1" and "1..2". The final test
    // refuses a trailing dot and an empty version; a single number without dots passes.
    bool digitBefore = false;
    for (char character : version) {
        bool digit = character >= '0' && character <= '9';
        if (!digit && (character != '.' || !digitBefore))
            return std::string();
        digitBefore = digit;
    }
    return digitBefore ? version : std::string();
}

// The editor writes up to a field's capacity and never its terminating NUL: a capacity other than
// the layout's would let typing run over the items behind the field.
template <uint8_t Capacity>
Result<Nothing> checkField(const InputField<Capacity>& field, const char* name) {
    // Capacity is deduced from the field's type, so the byte stored in the file is compared with
    // the compiled layout and not with itself.
    if (field.capacity != Capacity)
        return fault(std::string("damaged record: ") + name + "'s capacity is " + std::to_string(field.capacity) +
                     ", not " + std::to_string(Capacity));
    if (field.terminator != 0)
        return fault(std::string("damaged record: ") + name + " has no NUL after its " + std::to_string(Capacity) +
                     " text positions");
    return Nothing{};
}

Result<Nothing> checkInputFields(const ImageData& record) {
    Result<Nothing> checks[] = {checkField(record.fileNameField, "fileNameField"),
                                checkField(record.searchField, "searchField"),
                                checkField(record.lineNumberField, "lineNumberField")};
    for (Result<Nothing>& check : checks)
        TRY(std::move(check));
    // Comes after the capacity checks, so the bound taken from the record is already known to
    // equal the layout's.
    if (record.searchLength > record.searchField.capacity)
        return fault("damaged record: searchLength is " + std::to_string(record.searchLength) +
                     ", more than searchField holds");
    return Nothing{};
}

// The directory behind the fixed part, and its chunks in order, each a paragraph-aligned segment
// of whole lines ending with CR LF and its LineTable, the last one ending the image.
Result<Nothing> checkChunks(ImageFile& image) {
    const ImageData& record = image.record;
    // In the extended layout readImage has set documentStart from the record's documentLength
    // word, which there holds the directory's image offset. It is untested until the next
    // condition, which must come before the copy.
    const uint32_t directory = image.documentStart;
    if (directory < imageDataEnd || directory + sizeof(ChunkDirectory) > image.imageEnd())
        return fault("damaged chunk directory: it would lie at " + hexWord(record.documentLength) +
                     ", outside the image behind the record");
    std::memcpy(&image.directory, &image.fileBytes[directory - imageToFileDistance], sizeof image.directory);
    const ChunkDirectory& chunkDirectory = image.directory;
    TRY(checkField(chunkDirectory.lineNumberField, "the chunk directory's lineNumberField"));
    const uint8_t* message = chunkDirectory.memoryMessage;
    if (std::find(message, message + memoryMessageSize, '$') == message + memoryMessageSize)
        return fault("damaged chunk directory: its memory message has no \"$\" to end it");
    const uint32_t entries = directory + sizeof(ChunkDirectory);
    const uint16_t chunkCount = chunkDirectory.chunkCount;
    // The directory has one entry more than it has chunks; the extra one's firstLine ends the last
    // chunk. Adding 1u keeps the count from wrapping at 65535, and the test covers every entry
    // that entryAt will read.
    if (chunkCount == 0 || entries + (chunkCount + 1u) * sizeof(ChunkEntry) > image.imageEnd())
        return fault("damaged chunk directory: it names " + std::to_string(chunkCount) + " chunks");
    // One line needs two: its start and the text's end. The loop below compares line numbers with
    // lineCount - 1.
    if (record.lineCount < 2)
        return fault("damaged record: an image of the extended layout with lineCount " +
                     std::to_string(record.lineCount));
    auto entryAt = [&](uint16_t chunk) {
        ChunkEntry entry{};
        // Copied out instead of read through a pointer, because an entry in the byte vector need
        // not be aligned.
        std::memcpy(&entry, &image.fileBytes[entries + chunk * sizeof(ChunkEntry) - imageToFileDistance], sizeof entry);
        return entry;
    };
    image.chunks.clear();
    // The first chunk must lie behind the directory's closing entry. From then on this is the end
    // of the chunk accepted last, while line is the number of lines covered so far.
    uint32_t previousEnd = entries + (chunkCount + 1u) * sizeof(ChunkEntry);
    uint16_t line = 0;
    for (uint16_t chunk = 0; chunk < chunkCount; ++chunk) {
        const ChunkEntry entry = entryAt(chunk);
        const ChunkEntry next = entryAt(static_cast<uint16_t>(chunk + 1));
        const std::string chunkName = "chunk " + std::to_string(chunk);
        // Widened to 32 bits, since chunks may lie beyond the first 64 KiB: segment 1234h is image
        // offset 12340h.
        const uint32_t start = entry.segment * uint32_t{paragraphSize};
        if (entry.firstLine != line || next.firstLine <= entry.firstLine || next.firstLine > record.lineCount - 1)
            return fault("damaged chunk directory: " + chunkName + " starts at line " +
                         std::to_string(entry.firstLine) + " and the next at " + std::to_string(next.firstLine));
        const uint32_t lines = next.firstLine - entry.firstLine;
        // A chunk's lineTable is an offset in its own segment and therefore also its text's
        // length. With 3 lines and lineTable 40, the table has 4 entries and the chunk takes 48
        // bytes.
        const uint32_t end = start + entry.lineTable + 2 * (lines + 1);
        // Only an overlap is refused. A gap is normal, because a chunk starts on a paragraph
        // boundary and the one before it may end anywhere.
        if (start < previousEnd)
            return fault("damaged chunk directory: " + chunkName + " at segment " + hexWord(entry.segment) +
                         " overlaps what lies before it");
        if (end - start > largestChunk)
            return fault("damaged chunk directory: " + chunkName + "'s text and LineTable take " +
                         std::to_string(end - start) + " bytes, more than a segment holds (" +
                         std::to_string(largestChunk) + ")");
        // Has to come before the text and table are read, as those reads rely on the whole chunk
        // lying inside the image.
        if (end > image.imageEnd())
            return fault("damaged chunk directory: " + chunkName + " at segment " + hexWord(entry.segment) +
                         " runs past the end of the image");
        uint32_t position = start;
        const uint32_t textEnd = start + entry.lineTable;
        auto tableEntry = [&](uint32_t index) { return image.imageWord(textEnd + 2 * index); };
        // Entries here count from the chunk's own start, unlike those of the standard LineTable,
        // which are image offsets.
        if (tableEntry(0) != 0)
            return fault("damaged LineTable: " + chunkName + "'s entry 0 is " + hexWord(tableEntry(0)) + ", not 0");
        for (uint32_t index = 0; index < lines; ++index) {
            while (position < textEnd && image.imageByte(position) != carriageReturn &&
                   image.imageByte(position) != lineFeed)
                ++position;
            const std::string lineName = "line " + std::to_string(entry.firstLine + index + 1);
            // The first test amounts to position >= textEnd. If a CR is the text's last byte, the
            // byte after it belongs to table entry 0, which was just found to be 0 and so cannot
            // pass for an LF.
            if (position + 1 >= textEnd + 1 || image.imageByte(position) != carriageReturn ||
                image.imageByte(position + 1) != lineFeed)
                return fault("damaged text: " + lineName + " does not end with a CR LF within " + chunkName);
            position += 2;
            // The text "AB", CR LF, "C", CR LF gives the entries 0, 4 and 7, with lineTable 7.
            if (tableEntry(index + 1) != position - start)
                return fault("damaged LineTable: " + chunkName + "'s entry " + std::to_string(index + 1) + " is " +
                             hexWord(tableEntry(index + 1)) + ", but " + lineName + " ends before " +
                             hexWord(static_cast<uint16_t>(position - start)));
        }
        if (position != textEnd)
            return fault("damaged LineTable: " + chunkName + "'s text does not end where its LineTable starts");
        image.chunks.push_back(entry);
        previousEnd = end;
        line = next.firstLine;
    }
    // After the loop, line is the closing entry's firstLine, the total number of lines in the
    // chunks.
    if (line != record.lineCount - 1)
        return fault("damaged chunk directory: its chunks hold " + std::to_string(line) + " lines, lineCount gives " +
                     std::to_string(record.lineCount - 1));
    if (previousEnd != image.imageEnd())
        return fault("the lengths disagree: the last chunk ends at " + hexText(previousEnd, 5) + ", the image at " +
                     hexText(image.imageEnd(), 5));
    // Counted from image offset 0, so the 100h bytes in front of the image are included. An image
    // end of 12345h gives 1235h paragraphs.
    const uint32_t programParagraphs = (image.imageEnd() + paragraphSize - 1) / paragraphSize;
    if (chunkDirectory.programParagraphs != programParagraphs)
        return fault("damaged chunk directory: programParagraphs is " + hexWord(chunkDirectory.programParagraphs) +
                     ", the image takes " + hexText(programParagraphs, 4));
    return Nothing{};
}

}  // namespace

// Little-endian. Both offset and offset + 1 must lie in the image.
uint16_t ImageFile::imageWord(uint32_t offset) const {
    return static_cast<uint16_t>(imageByte(offset) | imageByte(offset + 1) << 8);
}

// For the standard layout only: in the extended one the record's lineTable word holds a mark, not
// an offset.
uint16_t ImageFile::lineStart(uint16_t line) const {
    return imageWord(static_cast<uint16_t>(record.lineTable + 2 * line));
}

// The end is the next line's start, so the range includes the line's CR LF. line must be below
// lineCount - 1; the table's closing entry then serves as the end of the last line.
std::pair<uint32_t, uint32_t> ImageFile::lineBounds(uint16_t line) const {
    if (layout == ImageLayout::standard)
        return {lineStart(line), lineStart(static_cast<uint16_t>(line + 1))};
    size_t chunk = chunks.size() - 1;
    while (chunk > 0 && chunks[chunk].firstLine > line)
        --chunk;
    const uint32_t start = chunks[chunk].segment * uint32_t{paragraphSize};
    const uint32_t table = start + chunks[chunk].lineTable + 2u * (line - chunks[chunk].firstLine);
    return {start + imageWord(table), start + imageWord(table + 2)};
}

std::vector<uint8_t> ImageFile::document() const {
    if (layout == ImageLayout::standard) {
        auto start = fileBytes.begin() + (documentStart - imageToFileDistance);
        return std::vector<uint8_t>(start, start + record.documentLength);
    }
    std::vector<uint8_t> text;
    // Joins the chunks' texts in order and leaves out the tables and the padding between them.
    for (const ChunkEntry& chunk : chunks) {
        auto start = fileBytes.begin() + (chunk.segment * paragraphSize - imageToFileDistance);
        text.insert(text.end(), start, start + chunk.lineTable);
    }
    return text;
}

uint32_t ImageFile::documentLength() const {
    // In the extended layout the record's word is the directory's offset, not a length, so the sum
    // starts from 0. In the standard layout there are no chunks to add.
    uint32_t length = layout == ImageLayout::standard ? record.documentLength : 0;
    for (const ChunkEntry& chunk : chunks)
        length += chunk.lineTable;
    return length;
}

std::vector<uint8_t> ImageFile::loadModule() const {
    return std::vector<uint8_t>(fileBytes.begin() + mzHeaderSize, fileBytes.end());
}

std::string ImageFile::title() const {
    size_t first = 0;
    size_t end = headerTextSize;
    // Only NULs at the two ends are dropped; blanks, and NULs inside the text, stay. If the field
    // is all NUL, first reaches end and the title is empty.
    while (first < end && record.headerText[first] == 0)
        ++first;
    while (end > first && record.headerText[end - 1] == 0)
        --end;
    return std::string(reinterpret_cast<const char*>(record.headerText) + first, end - first);
}

Result<ImageFile> readImage(std::vector<uint8_t> fileBytes) {
    if (fileBytes.size() < 2 || fileBytes[0] != 'M' || fileBytes[1] != 'Z')
        return fault("not a DOS executable: it does not start with \"MZ\"");
    // decodeHeader does no length check of its own, so this must come before it.
    if (fileBytes.size() < mzHeaderSize)
        return fault("truncated: " + std::to_string(fileBytes.size()) + " bytes, less than the 64-byte MZ header");

    ImageFile image;
    image.header = decodeHeader(fileBytes.data());
    TRY(checkHeader(fileBytes, image.header));
    if (fileBytes.size() > largestImageFile)
        return fault(notLectern + std::string("its image is ") + std::to_string(fileBytes.size() - mzHeaderSize) +
                     " bytes, more than a program can take of DOS's " + std::to_string(largestProgramMemory) +
                     " bytes");
    // Must come before the record is copied and its items are compared, because both read up to
    // the record's end.
    if (fileBytes.size() < mzHeaderSize + (imageDataEnd - imageOrigin))
        return fault(notLectern + std::string("its image is too short to hold the viewer's data"));
    image.fileBytes = std::move(fileBytes);
    std::memcpy(&image.record, &image.fileBytes[imageDataOffset - imageToFileDistance], sizeof image.record);
    // The mark in lineTable decides the layout. It is read ahead of the memory words because each
    // layout has different rules for them.
    if (image.record.lineTable == chunkedLineTableMark)
        image.layout = ImageLayout::extended;
    TRY(image.layout == ImageLayout::extended ? checkExtendedMemoryWords(image)
                                              : checkMemoryWords(image.fileBytes, image.header));

    TRY(checkFixedPart(image));
    image.isLectern = true;
    TRY(checkInputFields(image.record));
    image.toolLine = toolLineOf(image);
    image.version = versionIn(image.toolLine);

    if (image.layout == ImageLayout::extended) {
        // Must be set before checkChunks, which finds the directory through it.
        image.documentStart = image.record.documentLength;
        TRY(checkChunks(image));
        image.matchesEmbeddedFixedPart = matchesEmbedded(image);
        return image;
    }
    TRY(checkDocumentWords(image));
    // Only now is documentLength known not to exceed lineTable. checkLineTable starts its walk at
    // this offset, and matchesEmbedded compares it.
    image.documentStart = static_cast<uint16_t>(image.record.lineTable - image.record.documentLength);
    TRY(checkLineTable(image));

    image.matchesEmbeddedFixedPart = matchesEmbedded(image);
    return image;
}

}  // namespace lectern
