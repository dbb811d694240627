// Building an executable: the fixed part, then the document and its LineTable, behind the header.

#include "image/builder.h"

#include <algorithm>
#include <cstring>

#include "base/hex_text.h"
#include "image/embedded_fixed_part.h"
#include "image/layout.h"
#include "image/mz_header.h"

namespace lectern {
namespace {

constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t lineFeed = 0x0A;

Result<Nothing, BuildError> checkNoticeLine(const std::string& line, size_t index) {
    for (char byte : line) {
        uint8_t value = static_cast<uint8_t>(byte);
        std::string where = "notice line " + std::to_string(index + 1);
        if (value == endOfFileByte)
            return BuildError{
                BuildInput::notice,
                where + " holds the end-of-file byte 1Ah, which would end a listing of the program early"};
        if (value == carriageReturn || value == lineFeed)
            return BuildError{BuildInput::notice, where + " holds a line end"};
    }
    return Nothing{};
}

// Each notice line is cut to its width and padded with blanks, so the banner keeps its size.
Result<Nothing, BuildError> writeNotice(const std::vector<std::string>& lines, std::vector<uint8_t>& image) {
    if (lines.empty())
        return Nothing{};
    if (lines.size() > bannerNoticeLineCount)
        return BuildError{BuildInput::notice,
                          "the banner has room for five notice lines, not " + std::to_string(lines.size())};
    for (size_t index = 0; index < bannerNoticeLineCount; ++index) {
        uint8_t width = bannerNoticeLineWidths[index];
        std::string line = index < lines.size() ? lines[index].substr(0, width) : std::string();
        Result<Nothing, BuildError> checked = checkNoticeLine(line, index);
        if (!checked)
            return checked;
        line.resize(width, ' ');
        std::memcpy(&image[bannerNoticeLineOffset(static_cast<uint8_t>(index)) - imageOrigin], line.data(), width);
    }
    return Nothing{};
}

// Entry 0 is the document's start; every CR LF starts the next entry, and the last is the text's end.
std::vector<uint32_t> lineTableFor(const std::vector<uint8_t>& text, uint16_t documentStart) {
    std::vector<uint32_t> entries{documentStart};
    for (size_t position = 0; position + 1 < text.size(); ++position) {
        if (text[position] == carriageReturn && text[position + 1] == lineFeed)
            entries.push_back(static_cast<uint32_t>(documentStart + position + 2));
    }
    return entries;
}

void appendWord(std::vector<uint8_t>& bytes, uint16_t word) {
    bytes.push_back(static_cast<uint8_t>(word));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
}

bool headerHoldsEndOfFile(uint32_t imageLength) {
    std::array<uint8_t, mzHeaderSize> header = encodeHeader(lecternHeader(imageLength));
    return std::find(header.begin(), header.end(), endOfFileByte) != header.end();
}

// The fewest bytes by which an image of imageLength must shrink (step -1) or grow (step 1), at most
// limit bytes, for its header to hold no 1Ah; 0 when no such length lies within the limit. Which field
// holds the byte decides how far that is: the last page's byte count changes with every byte, the
// minimum allocation with every 16, the page count only with every 512.
uint32_t distanceToCleanHeader(uint32_t imageLength, int step, uint32_t limit) {
    for (uint32_t distance = 1; distance <= limit; ++distance) {
        if (!headerHoldsEndOfFile(step < 0 ? imageLength - distance : imageLength + distance))
            return distance;
    }
    return 0;
}

// Only for the standard layout: in the extended one a length goes with the chunks' paragraph padding.
std::string cleanHeaderAdvice(const BuiltImage& built) {
    if (built.layout == ImageLayout::extended)
        return "";
    const uint32_t imageLength = static_cast<uint32_t>(built.fileBytes.size()) - mzHeaderSize;
    const uint32_t shorter = distanceToCleanHeader(imageLength, -1, built.documentLength);
    const uint32_t longer = distanceToCleanHeader(imageLength, 1, imageLimit - imageOrigin - imageLength);
    if (shorter == 0 && longer == 0)
        return "";
    std::string lengths;
    if (shorter != 0)
        lengths = std::to_string(shorter) + (shorter == 1 ? " byte" : " bytes") + " shorter";
    if (shorter != 0 && longer != 0)
        lengths += " or ";
    if (longer != 0)
        lengths += std::to_string(longer) + (longer == 1 ? " byte" : " bytes") + " longer";
    return "; a document " + lengths + " in as many lines avoids it";
}

// DOS's TYPE stops at the first 1Ah: one in the header would hide the banner. Every header field
// follows from the image's length, and that from the document, so only a document of another length
// avoids it; that is all there is to do about it, and the program runs the same either way.
void noteEarlyEndOfFile(BuiltImage& built) {
    const uint32_t bannerEnd = bannerEndOfFileOffset - imageToFileDistance;
    for (uint32_t fileOffset = 0; fileOffset < bannerEnd; ++fileOffset) {
        if (built.fileBytes[fileOffset] != endOfFileByte)
            continue;
        built.notes.push_back("the MZ header holds the byte 1Ah at file offset " +
                              hexByte(static_cast<uint8_t>(fileOffset)) +
                              ", so listing the program as text stops there, before the banner" +
                              (fileOffset < mzHeaderSize ? cleanHeaderAdvice(built) : ""));
        return;
    }
}

// The fixed part of the layout with the notice, the stored settings and the title in place; the
// record as it now stands is returned for the document's fields.
Result<ImageData, BuildError> startImage(ImageLayout layout, const BuildOptions& options, std::vector<uint8_t>& image) {
    image = embeddedFixedPart(layout);
    TRY(writeNotice(options.noticeLines, image));
    ImageData record{};
    std::memcpy(&record, &image[imageDataOffset - imageOrigin], sizeof record);
    Result<Nothing> settings = applyStoredSettings(options.settings, record);
    if (!settings)
        return BuildError{BuildInput::settings, settings.error().fault};
    std::vector<uint8_t> headerText = centredHeaderText(options.title);
    std::memcpy(record.headerText, headerText.data(), headerTextSize);
    return record;
}

// The footer of the extended layout: "Row=" and five digits from column 62, so the key list has 62
// columns. The stored one loses the commas between its arrows; one given in the settings must fit.
Result<Nothing, BuildError> layOutLongRowFooter(const BuildOptions& options, ImageData& record) {
    constexpr uint8_t keyListWidth = footerKeyListWidth - 1;
    uint8_t* footer = record.footerText;
    if (options.settings.footerKeyList) {
        if (options.settings.footerKeyList->size() > keyListWidth)
            return BuildError{BuildInput::settings,
                              "the footer text is " + std::to_string(options.settings.footerKeyList->size()) +
                                  " characters long; a document of the extended layout, with five Row digits, has room "
                                  "for " +
                                  std::to_string(keyListWidth) + " before Row and Col"};
    } else {
        std::vector<uint8_t> keyList;
        for (uint8_t column = 0; column < footerKeyListWidth; ++column) {
            bool commaAfterArrow =
                footer[column] == ',' && column > 0 && footer[column - 1] >= 0x18 && footer[column - 1] <= 0x1A;
            if (!commaAfterArrow)
                keyList.push_back(footer[column]);
        }
        keyList.resize(keyListWidth, ' ');
        std::memcpy(footer, keyList.data(), keyListWidth);
    }
    std::memcpy(footer + keyListWidth, "Row=00000", 9);
    return Nothing{};
}

// The document's lines, by lineStarts (their offsets in the text, and its end last), split into
// chunks of as many whole lines as fit in a segment with their LineTable.
struct PlannedChunk {
    size_t firstLine;
    size_t endLine;  // one past its last line
};

Result<std::vector<PlannedChunk>, BuildError> planChunks(const std::vector<uint32_t>& lineStarts) {
    std::vector<PlannedChunk> chunks;
    const size_t lines = lineStarts.size() - 1;
    size_t first = 0;
    while (first < lines) {
        size_t end = first;
        // A chunk of lines first..end-1 takes their text and end - first + 1 LineTable entries.
        auto chunkBytes = [&](size_t last) {
            return lineStarts[last] - lineStarts[first] + 2 * static_cast<uint64_t>(last - first + 1);
        };
        while (end < lines && chunkBytes(end + 1) <= largestChunk)
            ++end;
        if (end == first)
            return BuildError{BuildInput::document, "line " + std::to_string(first + 1) + " is " +
                                                        std::to_string(lineStarts[first + 1] - lineStarts[first] - 2) +
                                                        " bytes long; a line holds at most " +
                                                        std::to_string(largestChunk - 6)};
        chunks.push_back(PlannedChunk{first, end});
        first = end;
    }
    return chunks;
}

uint32_t paragraphEnd(uint32_t offset) { return (offset + paragraphSize - 1) / paragraphSize * paragraphSize; }

std::string memoryMessage(uint32_t programBytes) {
    return "\r\nNot enough memory: this document needs " + std::to_string(programBytes / 1024 + 1) + " KB free.\r\n$";
}

// The extended layout (image/document_chunks.h): the chunk directory behind the fixed part, then each
// chunk from a paragraph boundary, its text and its LineTable in its own segment.
Result<BuiltImage, BuildError> buildExtendedImage(const std::vector<uint8_t>& text, const BuildOptions& options) {
    std::vector<uint32_t> lineStarts = lineTableFor(text, 0);
    const std::vector<PlannedChunk> chunks = TRY(planChunks(lineStarts));

    std::vector<uint8_t> image;
    ImageData record = TRY(startImage(ImageLayout::extended, options, image));
    TRY(layOutLongRowFooter(options, record));
    const uint16_t directoryOffset = embeddedDocumentStart(ImageLayout::extended);
    record.documentLength = directoryOffset;
    record.lineCount = static_cast<uint16_t>(lineStarts.size());
    record.lineTable = chunkedLineTableMark;
    std::memcpy(&image[imageDataOffset - imageOrigin], &record, sizeof record);

    const size_t directorySize = sizeof(ChunkDirectory) + (chunks.size() + 1) * sizeof(ChunkEntry);
    image.resize(image.size() + directorySize, 0);
    std::vector<ChunkEntry> entries;
    for (const PlannedChunk& chunk : chunks) {
        uint32_t start = paragraphEnd(imageOrigin + static_cast<uint32_t>(image.size()));
        image.resize(start - imageOrigin, 0);
        uint32_t textStart = lineStarts[chunk.firstLine];
        uint32_t textEnd = lineStarts[chunk.endLine];
        image.insert(image.end(), text.begin() + textStart, text.begin() + textEnd);
        for (size_t line = chunk.firstLine; line <= chunk.endLine; ++line)
            appendWord(image, static_cast<uint16_t>(lineStarts[line] - textStart));
        entries.push_back(ChunkEntry{static_cast<uint16_t>(start / paragraphSize),
                                     static_cast<uint16_t>(chunk.firstLine),
                                     static_cast<uint16_t>(textEnd - textStart)});
    }
    entries.push_back(ChunkEntry{0, static_cast<uint16_t>(lineStarts.size() - 1), 0});

    const uint32_t programBytes = paragraphEnd(imageOrigin + static_cast<uint32_t>(image.size()));
    if (programBytes > largestProgramMemory) {
        const uint32_t chunksStart = paragraphEnd(directoryOffset + static_cast<uint32_t>(directorySize));
        return BuildError{BuildInput::document,
                          "the document is too large: its text and LineTables take " +
                              std::to_string(programBytes - chunksStart) + " bytes, " +
                              std::to_string(programBytes - largestProgramMemory) + " over the " +
                              std::to_string(largestProgramMemory - chunksStart) + " a program has room for (" +
                              std::to_string(largestProgramMemory) +
                              " bytes of DOS memory less the viewer; each line takes two bytes beside its text); "
                              "split it into parts"};
    }

    ChunkDirectory directory{};
    directory.lineNumberField.capacity = longLineNumberFieldCapacity;
    directory.programParagraphs = static_cast<uint16_t>(programBytes / paragraphSize);
    std::string message = memoryMessage(programBytes);
    std::memcpy(directory.memoryMessage, message.data(), std::min(message.size(), sizeof directory.memoryMessage));
    directory.chunkCount = static_cast<uint16_t>(chunks.size());
    uint8_t* directoryBytes = &image[directoryOffset - imageOrigin];
    std::memcpy(directoryBytes, &directory, sizeof directory);
    std::memcpy(directoryBytes + sizeof directory, entries.data(), entries.size() * sizeof(ChunkEntry));

    BuiltImage built;
    std::array<uint8_t, mzHeaderSize> header = encodeHeader(lecternExtendedHeader(static_cast<uint32_t>(image.size())));
    built.fileBytes.reserve(header.size() + image.size());
    built.fileBytes.insert(built.fileBytes.end(), header.begin(), header.end());
    built.fileBytes.insert(built.fileBytes.end(), image.begin(), image.end());
    built.layout = ImageLayout::extended;
    built.documentStart = directoryOffset;
    built.documentLength = static_cast<uint32_t>(text.size());
    built.lineCount = record.lineCount;
    noteEarlyEndOfFile(built);
    return built;
}

}  // namespace

std::vector<uint8_t> normaliseLineEnds(const std::vector<uint8_t>& document) {
    size_t length = document.size();
    if (length > 0 && document[length - 1] == endOfFileByte)
        --length;
    std::vector<uint8_t> text;
    text.reserve(length + length / 16 + 2);
    for (size_t position = 0; position < length; ++position) {
        uint8_t byte = document[position];
        if (byte == carriageReturn || byte == lineFeed) {
            if (byte == carriageReturn && position + 1 < length && document[position + 1] == lineFeed)
                ++position;
            text.push_back(carriageReturn);
            text.push_back(lineFeed);
        } else {
            text.push_back(byte);
        }
    }
    if (!text.empty() && text.back() != lineFeed) {
        text.push_back(carriageReturn);
        text.push_back(lineFeed);
    }
    return text;
}

std::vector<std::string> noticeLinesOf(const std::vector<uint8_t>& noticeFile) {
    std::vector<uint8_t> text = normaliseLineEnds(noticeFile);
    std::vector<std::string> lines;
    std::string line;
    for (size_t position = 0; position < text.size() && lines.size() < bannerNoticeLineCount; ++position) {
        if (text[position] == carriageReturn) {
            lines.push_back(line);
            line.clear();
            ++position;  // its LF
        } else {
            line.push_back(static_cast<char>(text[position]));
        }
    }
    return lines;
}

std::vector<uint8_t> centredHeaderText(const std::string& title) {
    std::vector<uint8_t> header(headerTextSize, 0);
    size_t shown = title.size() < titleWidth ? title.size() : titleWidth;
    size_t before = (titleWidth - shown) / 2;
    std::memcpy(&header[before], title.data(), shown);
    return header;
}

Result<BuiltImage, BuildError> buildImage(const std::vector<uint8_t>& document, const BuildOptions& options) {
    if (options.title.size() > titleWidth)
        return BuildError{BuildInput::title, "the title is " + std::to_string(options.title.size()) +
                                                 " characters long; the header bar shows at most 80"};

    const uint16_t documentStart = embeddedDocumentStart();
    std::vector<uint8_t> text = normaliseLineEnds(document);
    std::vector<uint32_t> lineTable = lineTableFor(text, documentStart);
    const size_t lines = lineTable.size() - 1;
    if (lines > mostLines)
        return BuildError{BuildInput::document, "the document has " + std::to_string(lines) +
                                                    " lines; a program shows at most " + std::to_string(mostLines)};

    const uint64_t needed = text.size() + 2 * static_cast<uint64_t>(lineTable.size());
    if (documentStart + needed > imageLimit || lines > mostLinesOfStandardLayout)
        return buildExtendedImage(text, options);

    std::vector<uint8_t> image;
    ImageData record = TRY(startImage(ImageLayout::standard, options, image));
    record.documentLength = static_cast<uint16_t>(text.size());
    record.lineCount = static_cast<uint16_t>(lineTable.size());
    record.lineTable = static_cast<uint16_t>(documentStart + text.size());
    std::memcpy(&image[imageDataOffset - imageOrigin], &record, sizeof record);

    image.insert(image.end(), text.begin(), text.end());
    for (uint32_t entry : lineTable)
        appendWord(image, static_cast<uint16_t>(entry));

    BuiltImage built;
    std::array<uint8_t, mzHeaderSize> header = encodeHeader(lecternHeader(static_cast<uint32_t>(image.size())));
    built.fileBytes.reserve(header.size() + image.size());
    built.fileBytes.insert(built.fileBytes.end(), header.begin(), header.end());
    built.fileBytes.insert(built.fileBytes.end(), image.begin(), image.end());
    built.documentStart = documentStart;
    built.documentLength = record.documentLength;
    built.lineCount = record.lineCount;
    noteEarlyEndOfFile(built);
    return built;
}

}  // namespace lectern
