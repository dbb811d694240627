# One fault a case: the test sets the case number at PSP:0100h (file offset 40h) before it runs the
# program, and the run must end with a fault that names what went wrong and where. The offsets of
# the instructions at fault follow, one word a case, for the test to look for in the message, and
# then the table of the cases, whose entries are also where each fault's block of instructions starts.
        .include "mz_header.inc"
        comLikeHeader start

caseNumber:     .byte   0
        .byte   0
sites:                                  # PSP:0102h
        .word   site0, site1, site2, 0, 0, site5, site6, site7, site8, site9, site10, 0
cases:                                  # PSP:011Ah: where each case starts
        .word   unservedInterrupt       # 0
        .word   unservedFunction        # 1
        .word   unmappedRead            # 2
        .word   unmappedJump            # 3
        .word   endlessLoop             # 4
        .word   runawayRecursion        # 5
        .word   portOutput              # 6
        .word   wordPortInput           # 7
        .word   halt                    # 8
        .word   invalidInstruction      # 9
        .word   divisionByZero          # 10
        .word   jumpBelowTheProgram     # 11

start:
        movb    caseNumber, %bl
        movb    $0, %bh
        shlw    $1, %bx
        jmp     *cases(%bx)

unservedInterrupt:
        movb    $0x12, %ah
site0:  int     $0x33
unservedFunction:
        movb    $0x30, %ah              # get DOS version
site1:  int     $0x21
unmappedRead:
        movw    $0xD000, %ax             # past conventional and video memory
        movw    %ax, %es
site2:  movw    %es:0x0010, %ax
unmappedJump:
        ljmp    $0xD000, $0x0000
endlessLoop:
        jmp     endlessLoop
runawayRecursion:                       # the stack area is 0800h to 0900h
        movw    $0x0900, %sp
recurse:
site5:  call    recurse
portOutput:
        movw    $0x03D4, %dx
        movb    $0x0E, %al
site6:  outb    %al, %dx
wordPortInput:
        movw    $0x03DA, %dx
site7:  inw     %dx, %ax
halt:
site8:  hlt
invalidInstruction:
site9:  ud2
divisionByZero:
        xorw    %cx, %cx
site10: divw    %cx
# Code just below the PSP, wherever the loader put it (DS holds its segment): memory the runner maps
# with the program's, as it maps whole pages, and runs nothing from.
jumpBelowTheProgram:
        movw    %ds, %ax
        decw    %ax
        pushw   %ax
        pushw   $0x0000
        lret
        movw    $0x4C00, %ax            # no case gets here
        int     $0x21
fileEnd:
