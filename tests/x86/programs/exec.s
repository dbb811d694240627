# Runs "C:\COMMAND.COM /C DIR" through DOS EXEC as the image does: its memory block cut down to
# the first 4 KiB, so that there is memory for the command, SS and SP kept in memory, every
# register stored before and after the call, SS:SP loaded back through CS, then a push and a pop to
# show the stack is usable again, and exit code 0.
        .include "mz_header.inc"
        comLikeHeader start

before:                                 # PSP:0100h: EAX EBX ECX EDX ESI EDI EBP ESP, DS ES SS FS GS
        .fill   8, 4, 0
        .fill   5, 2, 0
after:                                  # PSP:012Ah: the same after the call
        .fill   8, 4, 0
        .fill   5, 2, 0
savedStackSegment:      .word 0
savedStackPointer:      .word 0

        .macro  storeRegisters where
        movl    %eax, %cs:\where + 0
        movl    %ebx, %cs:\where + 4
        movl    %ecx, %cs:\where + 8
        movl    %edx, %cs:\where + 12
        movl    %esi, %cs:\where + 16
        movl    %edi, %cs:\where + 20
        movl    %ebp, %cs:\where + 24
        movl    %esp, %cs:\where + 28
        movw    %ds, %cs:\where + 32
        movw    %es, %cs:\where + 34
        movw    %ss, %cs:\where + 36
        movw    %fs, %cs:\where + 38
        movw    %gs, %cs:\where + 40
        .endm

start:
        movb    $0x4A, %ah              # ES is the PSP
        movw    $0x0100, %bx
        int     $0x21
        movw    %cs, parameterBlock + 4  # the far pointers' segments are the program's
        movw    %cs, parameterBlock + 8
        movw    %cs, parameterBlock + 12
        movw    $0x1357, %si
        movw    $0x2468, %di
        movw    $0x9ABC, %bp
        movw    $0x4B00, %ax
        movw    $commandPath, %dx
        movw    $parameterBlock, %bx
        movw    %ss, savedStackSegment
        movw    %sp, savedStackPointer
        storeRegisters before
        int     $0x21
        storeRegisters after
        cli
        movw    %cs:savedStackSegment, %ss
        movw    %cs:savedStackPointer, %sp
        sti
        pushw   %cs
        popw    %ds
        movw    $0x4C00, %ax
        int     $0x21

commandPath:    .asciz  "C:\\COMMAND.COM"
commandTail:    .byte   6
                .ascii  "/C DIR\r"
parameterBlock: .word   0, commandTail, 0, 0x5C, 0, 0x6C, 0
fileEnd:
