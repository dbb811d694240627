# Stores the registers DOS started it with, and what its PSP says about the environment, then ends
# with exit code 2Ah. CS is the load segment (PSP + 10h) and SS a segment above the code, so that the
# relative header values show; the results lie at the start of the load module, PSP:0100h.
        .include "mz_header.inc"
        mzHeader 0x0000, (start-0x100), 0x0100, 0x0200, 0x0200

results:                                # PSP:0100h
        .word   0                       # +0  CS
        .word   0                       # +2  IP of the first instruction
        .word   0                       # +4  DS
        .word   0                       # +6  ES
        .word   0                       # +8  SS
        .word   0                       # +10 SP
        .word   0                       # +12 the environment segment, PSP:002Ch
        .ascii  "........"              # +14 the first eight bytes of the environment

        .set    result, results - 0x100  # CS-relative, since CS is PSP + 10h
start:
        movw    %sp, %cs:result + 10
        movw    %cs, %cs:result + 0
        call    here
here:   popw    %ax                     # IP of "here" proves where CS:IP started
        subw    $here - start, %ax
        movw    %ax, %cs:result + 2
        movw    %ds, %cs:result + 4
        movw    %es, %cs:result + 6
        movw    %ss, %cs:result + 8
        movw    0x2C, %ax               # DS is the PSP
        movw    %ax, %cs:result + 12
        movw    %ax, %es
        movl    %es:0, %eax
        movl    %eax, %cs:result + 14
        movl    %es:4, %eax
        movl    %eax, %cs:result + 18
        movw    $0x4C2A, %ax
        int     $0x21
fileEnd:
