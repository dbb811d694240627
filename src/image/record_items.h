#pragma once
// Every item of the record (ImageData in image/layout.h) in its order, once: its member, the name
// `lectern info --layout` lists it by, and its role (image/layout_items.h). The build tool that
// writes the offsets for the DOS image's record, the layout table and its count are all made from
// this list; a compile-time check in each stops the build when it misses an item of ImageData.

// X(member, listed name, role)
#define LECTERN_RECORD_ITEMS(X)                                 \
    X(keyWaitMessage, "keyWaitMessage", text)                   \
    X(videoModeMessage, "videoModeMessage", text)               \
    X(flags, "ViewerFlags", variable)                           \
    X(autoScrollDirection, "autoScrollDirection", variable)     \
    X(keyHandlerTable, "KeyHandlerTable", handlerTable)         \
    X(insertMode, "insertMode", variable)                       \
    X(checkpointView, "checkpointView", variable)               \
    X(writePrompt, "writePrompt", text)                         \
    X(fileNameField, "fileNameField", variable)                 \
    X(checkpointStage, "checkpointStage", variable)             \
    X(textAttribute, "textAttribute", variable)                 \
    X(footerText, "footerText", variable)                       \
    X(scanCodeTable, "ScanCodeTable", scanCodes)                \
    X(codePage, "codePage", variable)                           \
    X(headerText, "headerText", variable)                       \
    X(searchLength, "searchLength", variable)                   \
    X(searchField, "searchField", variable)                     \
    X(lineNumberPrompt, "lineNumberPrompt", text)               \
    X(lineNumberField, "lineNumberField", variable)             \
    X(searchPrompt, "searchPrompt", text)                       \
    X(topLine, "topLine", variable)                             \
    X(columnOffset, "columnOffset", variable)                   \
    X(drawRow, "drawRow", variable)                             \
    X(documentLength, "documentLength", document)               \
    X(lineCount, "lineCount", document)                         \
    X(lineTable, "lineTable", document)                         \
    X(stackArea, "stack area", variable)                        \
    X(redirectionsSinceWait, "redirectionsSinceWait", variable) \
    X(savedStackSegment, "savedStackSegment", variable)         \
    X(savedStackPointer, "savedStackPointer", variable)         \
    X(checkpointRequests, "checkpointRequests", variable)       \
    X(commandTail, "CommandTail", variable)                     \
    X(execParameterBlock, "ExecParameterBlock", variable)

// The members of ViewerFlags in their order. X(member)
#define LECTERN_VIEWER_FLAGS(X) \
    X(videoSegment)             \
    X(crtStatusPort)            \
    X(videoOffset)              \
    X(pendingMotion)            \
    X(quitRequested)            \
    X(textHidden)               \
    X(pendingBookmark)          \
    X(pendingSearch)            \
    X(keysRestricted)           \
    X(directVideo)
