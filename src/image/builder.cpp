// Building an executable: the fixed part, then the document and its LineTable, behind the header.

#include "image/builder.h"

#include <algorithm>
#include <cstring>

#include "image/embedded_fixed_part.h"
#include "base/hex_text.h"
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
            return BuildError{BuildInput::notice,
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
        return BuildError{BuildInput::notice, "the banner has room for five notice lines, not " + std::to_string(lines.size())};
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

// Too large, said in terms of the document: by how much, and the last line that still fits (the
// first k lines fit when their text and a LineTable of k + 1 entries end by the image's limit).
std::string tooLargeFault(const std::vector<uint32_t>& lineTable, uint64_t needed) {
    size_t linesThatFit = 0;
    while (linesThatFit + 1 < lineTable.size() &&
           lineTable[linesThatFit + 1] + 2 * static_cast<uint64_t>(linesThatFit + 2) <= imageLimit)
        ++linesThatFit;
    std::string fault = "the document is too large: it is " + std::to_string(needed - embeddedDocumentRoom()) +
                        " bytes over what a program holds (" + std::to_string(embeddedDocumentRoom()) +
                        " bytes of text, with four more for each line); ";
    if (linesThatFit == 0)
        return fault + "not even its first line fits";
    return fault + "the first " + std::to_string(linesThatFit) + " of its " + std::to_string(lineTable.size() - 1) +
           " lines fit, so cut it after line " + std::to_string(linesThatFit) + " or split it into parts";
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

std::string cleanHeaderAdvice(const BuiltImage& built) {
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
        built.notes.push_back("the MZ header holds the byte 1Ah at file offset " + hexByte(static_cast<uint8_t>(fileOffset)) +
                                 ", so listing the program as text stops there, before the banner" +
                                 (fileOffset < mzHeaderSize ? cleanHeaderAdvice(built) : ""));
        return;
    }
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

    const std::vector<uint8_t>& fixedPart = embeddedFixedPart();
    const uint16_t documentStart = embeddedDocumentStart();
    std::vector<uint8_t> text = normaliseLineEnds(document);
    std::vector<uint32_t> lineTable = lineTableFor(text, documentStart);

    const uint64_t needed = text.size() + 2 * static_cast<uint64_t>(lineTable.size());
    if (documentStart + needed > imageLimit)
        return BuildError{BuildInput::document, tooLargeFault(lineTable, needed)};

    std::vector<uint8_t> image(fixedPart);
    TRY(writeNotice(options.noticeLines, image));

    ImageData record{};
    std::memcpy(&record, &image[imageDataOffset - imageOrigin], sizeof record);
    Result<Nothing> settings = applyStoredSettings(options.settings, record);
    if (!settings)
        return BuildError{BuildInput::settings, settings.error().fault};
    std::vector<uint8_t> headerText = centredHeaderText(options.title);
    std::memcpy(record.headerText, headerText.data(), headerTextSize);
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
