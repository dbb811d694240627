# The helper's one door from C++ to the BIOS and DOS. It loads a register set, issues the interrupt,
# stores the registers and flags that come back, and re-establishes the C++ environment (DS = ES =
# CS, direction flag clear, the high half of ESP clear), since services may touch what they should
# not.
#
# void interruptDoor(uint8_t number /* EAX: 10h, 16h, 1Ah or 21h */, BiosRegisters* registers /* EDX */)
# BiosRegisters: ax bx cx dx si di ds es flags, one word each.
        .code16
        .section .text.door, "ax"
        .globl interruptDoor
interruptDoor:
        pushal
        pushw   %ds
        pushw   %es
        pushl   %edx                    # the register set, for the way back
        movzbw  %al, %bp                # the interrupt number, where no service looks
        movw    %dx, %si
        movw    0(%si), %ax
        movw    2(%si), %bx
        movw    4(%si), %cx
        movw    6(%si), %dx
        movw    10(%si), %di
        movw    14(%si), %es
        pushw   12(%si)
        movw    8(%si), %si
        popw    %ds
        # An INT takes its number from the instruction: one branch a service. (Patching the number
        # into a single INT would make the code modify itself on every call.)
        cmpw    $0x10, %bp
        je      video
        cmpw    $0x16, %bp
        je      keyboard
        cmpw    $0x1A, %bp
        je      clock
        int     $0x21
        jmp     issued
video:
        int     $0x10
        jmp     issued
keyboard:
        int     $0x16
        jmp     issued
clock:
        int     $0x1A
issued:
        pushfw
        pushw   %ds
        pushw   %si
        movw    %cs, %si
        movw    %si, %ds
        movzwl  %sp, %esp
        movw    %sp, %si
        movw    6(%si), %si             # the register set
        movw    %ax, 0(%si)
        movw    %bx, 2(%si)
        movw    %cx, 4(%si)
        movw    %dx, 6(%si)
        movw    %di, 10(%si)
        movw    %es, 14(%si)
        popw    8(%si)
        popw    12(%si)
        popw    16(%si)
        addw    $4, %sp
        popw    %es
        popw    %ds
        popal
        cld
        movzwl  %sp, %esp
        retl

        .section .note.GNU-stack, "", @progbits
