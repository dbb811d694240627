# DOS EXEC keeps no register, SS and SP included: they are saved in the image and loaded back
# through CS, the only segment register that survives.
#
# void execDoor(uint16_t pathSegment /* EAX */, uint16_t pathOffset /* EDX */)
        .code16
        .section .text.exec, "ax"
        .globl execDoor
execDoor:
        pushal
        pushw   %ds
        pushw   %es
        movw    %ss, savedStackSegment
        movw    %sp, savedStackPointer
        movw    $execParameterBlock, %bx
        pushw   %cs
        popw    %es
        movw    %ax, %ds
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:savedStackSegment, %ss
        movw    %cs:savedStackPointer, %sp
        sti
        popw    %es
        popw    %ds
        popal
        cld
        movzwl  %sp, %esp
        retl

        .section .note.GNU-stack, "", @progbits
