# The DOS fixed parts, embedded in the host tools: every image the builder writes starts with one, the
# standard one or the one of the extended layout.
        .section .rodata
        .globl  lecternFixedPart, lecternFixedPartEnd, lecternExtendedFixedPart, lecternExtendedFixedPartEnd
        .balign 16
lecternFixedPart:
        .incbin LECTERN_FIXED_PART_PATH
lecternFixedPartEnd:
        .balign 16
lecternExtendedFixedPart:
        .incbin LECTERN_EXTENDED_FIXED_PART_PATH
lecternExtendedFixedPartEnd:
        .section .note.GNU-stack, "", @progbits
