// The record's items in their order, checked at compile time to cover it without gaps.

#include "image/layout_items.h"

namespace lectern {
namespace {

#define LECTERN_ITEM(member, name, role) \
    LayoutItem { name, LECTERN_IMAGE_OFFSET(member), sizeof(ImageData::member), ItemRole::role }
#define LECTERN_FLAG(member, role)                                                              \
    LayoutItem {                                                                                \
        #member, static_cast<uint16_t>(LECTERN_IMAGE_OFFSET(flags) + offsetof(ViewerFlags, member)), \
            sizeof(ViewerFlags::member), ItemRole::role                                         \
    }

constexpr std::array<LayoutItem, 33> recordItemTable = {{
    // member, name as listed, role
    LECTERN_ITEM(keyWaitMessage, "keyWaitMessage", text),
    LECTERN_ITEM(videoModeMessage, "videoModeMessage", text),
    LECTERN_ITEM(flags, "ViewerFlags", variable),
    LECTERN_ITEM(autoScrollDirection, "autoScrollDirection", variable),
    LECTERN_ITEM(keyHandlerTable, "KeyHandlerTable", handlerTable),
    LECTERN_ITEM(insertMode, "insertMode", variable),
    LECTERN_ITEM(checkpointView, "checkpointView", variable),
    LECTERN_ITEM(writePrompt, "writePrompt", text),
    LECTERN_ITEM(fileNameField, "fileNameField", variable),
    LECTERN_ITEM(checkpointStage, "checkpointStage", variable),
    LECTERN_ITEM(textAttribute, "textAttribute", variable),
    LECTERN_ITEM(footerText, "footerText", variable),
    LECTERN_ITEM(scanCodeTable, "ScanCodeTable", scanCodes),
    LECTERN_ITEM(reserved2, "reserved", reserved),
    LECTERN_ITEM(headerText, "headerText", variable),
    LECTERN_ITEM(searchLength, "searchLength", variable),
    LECTERN_ITEM(searchField, "searchField", variable),
    LECTERN_ITEM(lineNumberPrompt, "lineNumberPrompt", text),
    LECTERN_ITEM(lineNumberField, "lineNumberField", variable),
    LECTERN_ITEM(searchPrompt, "searchPrompt", text),
    LECTERN_ITEM(topLine, "topLine", variable),
    LECTERN_ITEM(columnOffset, "columnOffset", variable),
    LECTERN_ITEM(drawRow, "drawRow", variable),
    LECTERN_ITEM(documentLength, "documentLength", document),
    LECTERN_ITEM(lineCount, "lineCount", document),
    LECTERN_ITEM(lineTable, "lineTable", document),
    LECTERN_ITEM(stackArea, "stack area", variable),
    LECTERN_ITEM(redirectionsSinceWait, "redirectionsSinceWait", variable),
    LECTERN_ITEM(savedStackSegment, "savedStackSegment", variable),
    LECTERN_ITEM(savedStackPointer, "savedStackPointer", variable),
    LECTERN_ITEM(checkpointRequests, "checkpointRequests", variable),
    LECTERN_ITEM(commandTail, "CommandTail", variable),
    LECTERN_ITEM(execParameterBlock, "ExecParameterBlock", variable),
}};

constexpr std::array<LayoutItem, 10> viewerFlagItemTable = {{
    LECTERN_FLAG(videoSegment, variable),
    LECTERN_FLAG(crtStatusPort, variable),
    LECTERN_FLAG(videoOffset, variable),
    LECTERN_FLAG(pendingMotion, variable),
    LECTERN_FLAG(quitRequested, variable),
    LECTERN_FLAG(textHidden, variable),
    LECTERN_FLAG(pendingBookmark, variable),
    LECTERN_FLAG(pendingSearch, variable),
    LECTERN_FLAG(keysRestricted, variable),
    LECTERN_FLAG(directVideo, variable),
}};

#undef LECTERN_ITEM
#undef LECTERN_FLAG

// Each item starts where the one before it ends, from the first offset to the last end.
template <size_t Count>
constexpr bool coversWithoutGaps(const std::array<LayoutItem, Count>& items, uint16_t start, uint16_t end) {
    uint16_t next = start;
    for (const LayoutItem& item : items) {
        if (item.size == 0)
            return false;
        if (item.offset != next)
            return false;
        next = static_cast<uint16_t>(item.offset + item.size);
    }
    return next == end;
}

}  // namespace

static_assert(coversWithoutGaps(recordItemTable, imageDataOffset, imageDataEnd),
              "the record's items must cover it in order");
static_assert(coversWithoutGaps(viewerFlagItemTable, LECTERN_IMAGE_OFFSET(flags),
                                LECTERN_IMAGE_OFFSET(flags) + sizeof(ViewerFlags)),
              "the ViewerFlags items must cover it in order");

const std::array<LayoutItem, 33> recordItems = recordItemTable;
const std::array<LayoutItem, 10> viewerFlagItems = viewerFlagItemTable;

}  // namespace lectern
