# The data of the fixed part, as the executable stores it: the type-out banner, then every variable,
# buffer, table and text of the viewer in one packed record with its stored values. Each item is
# placed at its offset in image/layout.h (record_offsets.inc is made from it at build time); .org
# refuses to move backwards, so an item that grows past the next one stops the build.
        .code16

#include "record_offsets.inc"
#include "shared/key_slots.h"


# ---- Type-out banner, 010Eh: seven lines of fixed width, an empty line, the hint, end of file.
        .section .banner, "a"
banner:
9:      .ascii  "Lectern " LECTERN_VERSION " document viewer"
        .fill   bannerToolLineWidth - (. - 9b), 1, 0x20
        .ascii  "\r\n"
9:      .ascii  "Copyright (C) 2026 the Lectern authors"
        .fill   bannerRightsLineWidth - (. - 9b), 1, 0x20
        .ascii  "\r\n"
9:      .ascii  "This document was made into a program with Lectern."
        .fill   bannerNoticeLineWidth0 - (. - 9b), 1, 0x20
        .ascii  "\r\n"
9:      .ascii  "Its text belongs to its authors; ask them before you"
        .fill   bannerNoticeLineWidth1 - (. - 9b), 1, 0x20
        .ascii  "\r\n"
9:      .ascii  "reprint it or pass on changed copies of it."
        .fill   bannerNoticeLineWidth2 - (. - 9b), 1, 0x20
        .ascii  "\r\n"
9:      .ascii  "To read it, run this program; to list it as text,"
        .fill   bannerNoticeLineWidth3 - (. - 9b), 1, 0x20
        .ascii  "\r\n"
9:      .ascii  "use lectern extract instead."
        .fill   bannerNoticeLineWidth4 - (. - 9b), 1, 0x20
        .ascii  "\r\n"
        .ascii  "\n"
        .ascii  "enter the name of the file from the DOS prompt.\r\n"
        .byte   endOfFileByte
        .if     . - banner - bannerSize
        .error  "the banner must be bannerSize bytes"
        .endif

# ---- The record, 0293h.
        .section .imagedata, "a"
        .globl  imageData
imageData:
record:
        .set    base, record - recordStart

# Places the next item at its offset in the record.
        .macro  item name
        .org    base + recordOffset_\name
        .endm

        .globl  keyWaitMessage
keyWaitMessage:
        .ascii  "\r\nPress any key to continue.......$"
        item    videoModeMessage
videoModeMessage:
        .ascii  "\7Wrong video mode, cannot display text\r\n$"

        item    flags
viewerFlags:
        .word   0xB000                  # videoSegment
        .word   0x03BA                  # crtStatusPort
        .word   0                       # videoOffset
        .byte   0                       # pendingMotion
        .byte   0                       # quitRequested
        .byte   0                       # textHidden
        .byte   0                       # pendingBookmark
        .byte   0                       # pendingSearch
        .byte   0                       # keysRestricted
        .byte   0                       # directVideo

        item    autoScrollDirection
autoScrollDirection:
        .byte   0

        item    keyHandlerTable
        .globl  keyHandlerTable
keyHandlerTable:                        # slot 0 to 15: 16-bit code offsets of the key handlers
#define KEY_HANDLER_WORD(handler, key) .word handler;
        LECTERN_KEY_SLOTS(KEY_HANDLER_WORD)

        item    insertMode
insertMode:
        .byte   0
        .long   0                       # checkpointView

        item    writePrompt
writePrompt:
        .ascii  "  If you want to write to a file enter the file name.\r\n"
        .ascii  "  If you want to print the file enter LPT1 or LPT2\r\n\n"
        .ascii  "  ENTER: $"

        item    fileNameField
fileNameField:
        .byte   fileNameFieldCapacity
        .fill   fileNameFieldCapacity + 1, 1, 0

        item    checkpointStage
        .byte   0                       # checkpointStage
        item    textAttribute
textAttribute:
        .byte   defaultTextAttribute

        item    footerText
footerText:
        .ascii  "Esc=Quit,T=Write,F=Find,C=Cont,Keys="
        .byte   0x18, ',', 0x19, ',', 0x1A, ',', 0x1B, ','
        .ascii  "PgUp,PgDn,Home,End,"
        .ascii  "Row=0000,Col=000 "
        .fill   footerTextSize - (. - footerText), 1, 0x20

        item    scanCodeTable
scanCodeTable:
        .byte   leftScanCode, rightScanCode, homeScanCode, endScanCode, escapeScanCode  # slots 1 to 15
        .byte   pageUpScanCode, pageDownScanCode, downScanCode, upScanCode
        .byte   tScanCode, fScanCode, cScanCode, nScanCode, sScanCode, uScanCode

        item    codePage
codePage:
        .byte   0                       # code page 437

        item    headerText
headerText:                             # the builder centres the title here
        .fill   headerTextSize, 1, 0

        item    searchLength
searchLength:
        .word   0
        item    searchField
searchField:
        .byte   searchFieldCapacity
        .fill   searchFieldCapacity + 1, 1, 0

        item    lineNumberPrompt
lineNumberPrompt:
        .ascii  "\rEnter line number:"
        .fill   promptTextSize - 1 - (. - lineNumberPrompt), 1, 0x20
        .byte   0

        item    lineNumberField
lineNumberField:
        .byte   lineNumberFieldCapacity
        .fill   lineNumberFieldCapacity + 1, 1, 0

        item    searchPrompt
searchPrompt:
        .ascii  "\rEnter string:"
        .fill   promptTextSize - 1 - (. - searchPrompt), 1, 0x20
        .byte   0

        item    topLine
topLine:        .word   0
columnOffset:   .word   0
drawRow:        .word   0
documentLength: .word   0               # the builder fills in the document's three words
lineCount:      .word   0
lineTable:      .word   0

        item    stackArea
stackArea:
        .fill   stackAreaSize, 1, 0
        .globl  stackTopSymbol
        .set    stackTopSymbol, .
        .word   0                       # redirectionsSinceWait

        item    savedStackSegment
        .globl  savedStackSegment, savedStackPointer
savedStackSegment:
        .word   0
savedStackPointer:
        .word   0
        .long   0                       # checkpointRequests

        item    commandTail
commandTail:
        .fill   commandTailSize, 1, 0

        item    execParameterBlock
        .globl  execParameterBlock
execParameterBlock:
        .word   0                       # environment: a copy of the viewer's
        .word   commandTail, 0          # command tail, segment filled in before EXEC
        .word   pspFirstFcb, 0          # first FCB of the PSP
        .word   pspSecondFcb, 0         # second FCB of the PSP

        .org    base + recordEnd        # the end of the record

        .section .note.GNU-stack, "", @progbits
