# The first bytes of LTHELPER.COM, at 0100h. DOS starts a .COM program with CS = DS = ES = SS = its
# PSP and the stack at the top of the segment; -m16 code also needs the high halves of ESP and EBP
# clear and the direction flag clear before it runs. The code helperMain returns is the exit code.
        .code16
        .section .entry, "ax"
        .globl comEntry
comEntry:
        cld
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        calll   helperMain
        movb    $0x4C, %ah
        int     $0x21
        int     $0x20

        .section .note.GNU-stack, "", @progbits
