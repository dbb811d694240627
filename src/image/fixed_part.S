# The DOS fixed part, embedded in the host tools: every image the builder writes starts with it.
        .section .rodata
        .globl  lecternFixedPart, lecternFixedPartEnd
        .balign 16
lecternFixedPart:
        .incbin LECTERN_FIXED_PART_PATH
lecternFixedPartEnd:
        .section .note.GNU-stack, "", @progbits
