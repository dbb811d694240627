# Issues every BIOS and DOS function the emulated PC serves, with the registers the image's service
# wrappers load, stores what comes back at `results`, reads the CRT status port twice, and ends with
# exit code 3. The test makes the same calls on a machine directly and compares the traces.
        .include "mz_header.inc"
        comLikeHeader start

results:
modeAx:           .word 0
modeBx:           .word 0
cursorDx:         .word 0
firstCheckFlags:  .word 0
firstCheckAx:     .word 0
firstReadAx:      .word 0
secondCheckFlags: .word 0
secondReadAx:     .word 0
ticksCx:          .word 0
ticksDx:          .word 0
firstStatus:      .byte 0
secondStatus:     .byte 0
stringAx:         .word 0
createFlags:      .word 0
createAx:         .word 0
writeFlags:       .word 0
writeAx:          .word 0
closeFlags:       .word 0
openFlags:        .word 0
openAx:           .word 0
resizeFlags:      .word 0

start:
        movb    $0x0F, %ah              # read video mode
        int     $0x10
        movw    %ax, modeAx
        movw    %bx, modeBx

        movb    $0x02, %ah              # set cursor to row 5, column 10
        movb    $0, %bh
        movw    $0x050A, %dx
        int     $0x10
        movb    $0x03, %ah              # read cursor
        movb    $0, %bh
        int     $0x10
        movw    %dx, cursorDx

        movw    $0x0601, %ax            # scroll rows 1 to 23 up one row in 1Eh
        movw    $0x1E00, %bx
        movw    $0x0100, %cx
        movw    $0x174F, %dx
        int     $0x10
        movw    $0x0700, %ax            # blank row 24 in 17h
        movw    $0x1700, %bx
        movw    $0x1800, %cx
        movw    $0x184F, %dx
        int     $0x10
        movw    $0x0941, %ax            # three "A" in 1Eh at the cursor
        movw    $0x001E, %bx
        movw    $3, %cx
        int     $0x10
        movw    $0x0E42, %ax            # teletype "B"
        movw    $0, %bx
        int     $0x10

        movb    $0x01, %ah              # check key: the first key is waiting
        int     $0x16
        pushfw
        popw    firstCheckFlags
        movw    %ax, firstCheckAx
        movb    $0x00, %ah              # read key: takes it
        int     $0x16
        movw    %ax, firstReadAx
        movw    $0xFFFF, %ax
        movb    $0x01, %ah              # check key: the second is not due yet
        int     $0x16
        pushfw
        popw    secondCheckFlags
        movb    $0x00, %ah              # read key: waits for it
        int     $0x16
        movw    %ax, secondReadAx

        movb    $0x00, %ah              # read tick count
        int     $0x1A
        movw    %cx, ticksCx
        movw    %dx, ticksDx

        movw    $0x03DA, %dx            # the CRT status port, twice
        inb     %dx, %al
        movb    %al, firstStatus
        inb     %dx, %al
        movb    %al, secondStatus

        movb    $0x09, %ah              # string output
        movw    $message, %dx
        int     $0x21
        movw    %ax, stringAx

        movb    $0x3C, %ah              # create OUT.TXT
        movw    $0, %cx
        movw    $outputName, %dx
        int     $0x21
        pushfw
        popw    createFlags
        movw    %ax, createAx
        movw    %ax, %bx                # write five bytes to it
        movb    $0x40, %ah
        movw    $5, %cx
        movw    $message, %dx
        int     $0x21
        pushfw
        popw    writeFlags
        movw    %ax, writeAx
        movb    $0x3E, %ah              # close it
        int     $0x21
        pushfw
        popw    closeFlags

        movw    $0x3D02, %ax            # open a name the file system refuses
        movw    $refusedName, %dx
        int     $0x21
        pushfw
        popw    openFlags
        movw    %ax, openAx

        movb    $0x4A, %ah              # resize the block at the PSP (ES) to 100h paragraphs
        movw    $0x0100, %bx
        int     $0x21
        pushfw
        popw    resizeFlags

        movw    $0x4C03, %ax
        int     $0x21

message:        .ascii  "Hello\r\n$"
outputName:     .asciz  "OUT.TXT"
refusedName:    .asciz  "LOCKED.TXT"

fileEnd:
