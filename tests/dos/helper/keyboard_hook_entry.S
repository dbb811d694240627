# The resident keyboard hook's interrupt entry (keyboard_hook.h gives the design). Every INT 16h comes
# here first. Unless the hook is already at work, it moves to the hook's own stack, sets up the C++
# environment (DS = ES = CS = SS, direction flag clear, the high halves of ESP and EBP clear), calls
# serveKeyboardHook with the function number, puts every register and the caller's stack back, and
# goes on to the previous handler as if the caller's INT had gone there: the BIOS then serves the
# call from the buffer, into which the hook may have put an Esc.
#
# hookState (keyboard_hook.cpp) holds, at the offsets its static_asserts fix: the previous handler
# (offset, segment), the caller's ESP and SS, and the busy flag.
        .code16
        .set    previousHandler, hookState + 0
        .set    callerStackPointer, hookState + 4
        .set    callerStackSegment, hookState + 8
        .set    hookBusy, hookState + 10

        .section .text.hook, "ax"
        .globl keyboardHook
keyboardHook:
        cmpb    $0, %cs:hookBusy
        jne     chain                   # a call made while the hook works goes straight on
        movb    $1, %cs:hookBusy
        movl    %esp, %cs:callerStackPointer
        movw    %ss, %cs:callerStackSegment
        pushw   %cs                     # interrupts are off (INT cleared IF) while SS and ESP change
        popw    %ss
        movl    $hookStackTop, %esp
        pushfw                          # the caller's direction flag, and IF clear for the way out
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs                     # far_memory.h reaches other segments through FS
        pushw   %gs
        movw    %cs, %bx
        movw    %bx, %ds
        movw    %bx, %es
        cld
        xorl    %ebp, %ebp
        movzbl  %ah, %eax               # the function number, the first argument
        sti                             # DOS file services may need the timer and disk interrupts
        calll   serveKeyboardHook
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        popfw
        movw    %cs:callerStackSegment, %ss
        movl    %cs:callerStackPointer, %esp    # right after the SS load, before any interrupt
        movb    $0, %cs:hookBusy
chain:
        ljmp    *%cs:previousHandler

        .section .note.GNU-stack, "", @progbits
