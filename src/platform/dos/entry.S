# The first 14 bytes of the image, at 0100h: set up the stack in the image's stack area and call the
# start-up. Should the start-up ever return, end the program with code 0, and as a last resort
# through INT 20h.
        .code16
        .section .entry, "ax"
        .globl entryStub
entryStub:
        cld
        movw    $stackTopSymbol, %sp
        call    enterStartUp            # a 16-bit call: the C++ environment is set up there
        movw    $0x4C00, %ax
        int     $0x21
        int     $0x20

# -m16 code addresses its stack through ESP and EBP: their high halves must be clear before any of
# it runs, whatever DOS left there.
        .section .text.enter, "ax"
enterStartUp:
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        calll   startUp
        retw

        .section .note.GNU-stack, "", @progbits
