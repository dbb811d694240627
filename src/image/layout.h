#pragma once
// The layout of the fixed part: the entry stub, the type-out banner, and the packed record of every
// variable, buffer and text of the viewer. The record's offsets are compile-time constants shared
// by the DOS image and the native build; the viewer code follows the record, and the document
// (then its LineTable) follows the code.

#include <stddef.h>
#include <stdint.h>

namespace lectern {

// Where the loaded image starts in its segment, as for a COM program.
constexpr uint16_t imageOrigin = 0x0100;
constexpr uint16_t entryStubSize = 14;
constexpr uint16_t bannerOffset = imageOrigin + entryStubSize;  // 010Eh

// The type-out banner: seven lines of fixed width, an empty line, the hint line and an end-of-file
// byte, so that listing the executable as text stops right here.
constexpr uint16_t bannerSize = 389;
constexpr uint8_t bannerToolLineWidth = 37;
constexpr uint8_t bannerRightsLineWidth = 39;
constexpr uint8_t bannerNoticeLineCount = 5;
constexpr uint8_t bannerNoticeLineWidths[bannerNoticeLineCount] = {56, 53, 50, 54, 35};
constexpr char bannerHintLine[] = "enter the name of the file from the DOS prompt.";
constexpr uint8_t endOfFileByte = 0x1A;

constexpr uint16_t bannerNoticeLineOffset(uint8_t index) {
    uint16_t offset = bannerOffset + bannerToolLineWidth + 2 + bannerRightsLineWidth + 2;
    for (uint8_t line = 0; line < index; ++line)
        offset = static_cast<uint16_t>(offset + bannerNoticeLineWidths[line] + 2);
    return offset;
}
constexpr uint16_t bannerHintOffset = static_cast<uint16_t>(bannerNoticeLineOffset(bannerNoticeLineCount) + 1);
constexpr uint16_t bannerEndOfFileOffset = static_cast<uint16_t>(bannerHintOffset + sizeof(bannerHintLine) - 1 + 2);
static_assert(bannerEndOfFileOffset == bannerOffset + bannerSize - 1, "banner lines must add up to its size");
static_assert(bannerEndOfFileOffset == 0x0292, "the banner ends with the end-of-file byte at 0292h");

// An InputField: a capacity byte, that many text positions, and a terminating NUL that the editor
// never writes.
template <uint8_t Capacity>
struct __attribute__((packed)) InputField {
    uint8_t capacity;
    uint8_t text[Capacity];
    uint8_t terminator;
};
static_assert(sizeof(InputField<4>) == 6, "an InputField is its capacity plus two bytes");

constexpr uint16_t footerTextSize = 119;
constexpr uint16_t headerTextSize = 81;
constexpr uint16_t promptTextSize = 81;
constexpr uint16_t stackAreaSize = 1022;
constexpr uint16_t commandTailSize = 129;
constexpr uint8_t scanCodeCount = 15;
constexpr uint8_t keySlotCount = 16;

// The capacities of the three input fields.
constexpr uint8_t fileNameFieldCapacity = 64;
constexpr uint8_t searchFieldCapacity = 63;
constexpr uint8_t lineNumberFieldCapacity = 4;

// DOS takes a command tail of at most 126 characters before its CR; the viewer's starts with "/C ".
constexpr uint8_t longestCommandTail = 126;
constexpr uint8_t longestCommandText = longestCommandTail - 3;
static_assert(1 + longestCommandTail + 1 <= commandTailSize, "the count byte, the tail and its CR fit");

// Columns of the footer's Row and Col digits.
constexpr uint8_t footerKeyListWidth = 63;
constexpr uint8_t footerRowDigitsEnd = 70;     // digits at 67..70
constexpr uint8_t footerColumnDigitsEnd = 78;  // digits at 76..78

struct __attribute__((packed)) ViewerFlags {
    uint16_t videoSegment;
    uint16_t crtStatusPort;
    uint16_t videoOffset;
    uint8_t pendingMotion;
    uint8_t quitRequested;
    uint8_t textHidden;
    uint8_t pendingBookmark;
    uint8_t pendingSearch;
    uint8_t keysRestricted;
    uint8_t directVideo;
};
static_assert(sizeof(ViewerFlags) == 13, "ViewerFlags is thirteen bytes");

// The values of pendingMotion.
constexpr uint8_t motionNone = 0x00;
constexpr uint8_t motionForward = 0x01;
constexpr uint8_t motionBackward = 0xFF;
constexpr uint8_t motionGoToTop = 0xFE;

struct __attribute__((packed)) ExecParameterBlock {
    uint16_t environmentSegment;
    uint16_t commandTailOffset;
    uint16_t commandTailSegment;
    uint16_t firstFcbOffset;
    uint16_t firstFcbSegment;
    uint16_t secondFcbOffset;
    uint16_t secondFcbSegment;
};
static_assert(sizeof(ExecParameterBlock) == 14, "the EXEC parameter block is seven words");

// Every data item of the fixed part in its order, with its size. Stored values are in the DOS
// image's record definition (platform/dos/image_record.S); the builder fills in the document fields.
struct __attribute__((packed)) ImageData {
    uint8_t keyWaitMessage[35];
    uint8_t videoModeMessage[41];
    ViewerFlags flags;
    uint8_t autoScrollDirection;
    uint16_t keyHandlerTable[keySlotCount];
    uint8_t insertMode;
    // Four of the reserved items hold the cycle check of the redirections that commands and
    // requests make (shared/redirections.h). The checkpoint's topLine and columnOffset:
    uint32_t checkpointView;
    uint8_t writePrompt[118];
    InputField<fileNameFieldCapacity> fileNameField;
    uint8_t checkpointStage;  // the checkpoint's stage (goOn before the first) and the round; see redirections.cpp
    uint8_t textAttribute;
    uint8_t footerText[footerTextSize];
    uint8_t scanCodeTable[scanCodeCount];
    uint8_t codePage;  // the DOS code page of the document's bytes, for the faces (image/dos_code_page.h)
    uint8_t headerText[headerTextSize];
    uint16_t searchLength;
    InputField<searchFieldCapacity> searchField;
    uint8_t lineNumberPrompt[promptTextSize];
    InputField<lineNumberFieldCapacity> lineNumberField;
    uint8_t searchPrompt[promptTextSize];
    int16_t topLine;
    int16_t columnOffset;
    uint16_t drawRow;
    uint16_t documentLength;
    uint16_t lineCount;
    uint16_t lineTable;
    uint8_t stackArea[stackAreaSize];
    uint16_t redirectionsSinceWait;
    uint16_t savedStackSegment;
    uint16_t savedStackPointer;
    uint32_t checkpointRequests;  // the checkpoint's ViewerFlags from pendingMotion to pendingBookmark
    uint8_t commandTail[commandTailSize];
    ExecParameterBlock execParameterBlock;
};

constexpr uint16_t imageDataOffset = bannerOffset + bannerSize;  // 0293h

// The offset of a record item in the segment.
#define LECTERN_IMAGE_OFFSET(member) \
    static_cast<uint16_t>(::lectern::imageDataOffset + offsetof(::lectern::ImageData, member))

static_assert(imageDataOffset == 0x0293, "the record follows the banner");
static_assert(offsetof(ImageData, videoModeMessage) == 0x02B6 - 0x0293, "");
static_assert(offsetof(ImageData, flags) == 0x02DF - 0x0293, "");
static_assert(offsetof(ImageData, autoScrollDirection) == 0x2EC - 0x293, "");
static_assert(offsetof(ImageData, keyHandlerTable) == 0x2ED - 0x293, "");
static_assert(offsetof(ImageData, insertMode) == 0x30D - 0x293, "");
static_assert(offsetof(ImageData, writePrompt) == 0x312 - 0x293, "");
static_assert(offsetof(ImageData, fileNameField) == 0x388 - 0x293, "");
static_assert(offsetof(ImageData, textAttribute) == 0x3CB - 0x293, "");
static_assert(offsetof(ImageData, footerText) == 0x3CC - 0x293, "");
static_assert(offsetof(ImageData, scanCodeTable) == 0x443 - 0x293, "");
static_assert(offsetof(ImageData, headerText) == 0x453 - 0x293, "");
static_assert(offsetof(ImageData, searchLength) == 0x4A4 - 0x293, "");
static_assert(offsetof(ImageData, searchField) == 0x4A6 - 0x293, "");
static_assert(offsetof(ImageData, lineNumberPrompt) == 0x4E7 - 0x293, "");
static_assert(offsetof(ImageData, lineNumberField) == 0x538 - 0x293, "");
static_assert(offsetof(ImageData, searchPrompt) == 0x53E - 0x293, "");
static_assert(offsetof(ImageData, topLine) == 0x58F - 0x293, "");
static_assert(offsetof(ImageData, documentLength) == 0x595 - 0x293, "");
static_assert(offsetof(ImageData, lineTable) == 0x599 - 0x293, "");
static_assert(offsetof(ImageData, stackArea) == 0x59B - 0x293, "");
static_assert(offsetof(ImageData, savedStackSegment) == 0x99B - 0x293, "");
static_assert(offsetof(ImageData, commandTail) == 0x9A3 - 0x293, "");
static_assert(offsetof(ImageData, execParameterBlock) == 0xA24 - 0x293, "");
static_assert(sizeof(ImageData) == 0xA32 - 0x293, "the record ends at 0A32h");

constexpr uint16_t imageDataEnd = imageDataOffset + sizeof(ImageData);
constexpr uint16_t stackTop = LECTERN_IMAGE_OFFSET(stackArea) + stackAreaSize;  // the stack grows down from here
constexpr uint16_t viewerCodeOffset = imageDataEnd;

// The image must end by FFF0h so that every offset, and the paragraph count of the memory resize,
// stays within 16 bits.
constexpr uint32_t imageLimit = 0xFFF0;

// Program segment prefix fields the viewer reads or hands on.
constexpr uint16_t pspEnvironmentSegment = 0x002C;
constexpr uint16_t pspFirstFcb = 0x005C;
constexpr uint16_t pspSecondFcb = 0x006C;

}  // namespace lectern
