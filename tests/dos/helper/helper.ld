/* LTHELPER.COM: one flat block loaded at 0100h of its segment. The build runs ld with
   --orphan-handling=error, so writable or zeroed data, which a .COM program would have to set up on
   its own, stops the link. The one exception is the keyboard hook's state, .hookdata, which is
   placed on purpose: it is initialised in the file and stays resident with the code. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(comEntry)

SECTIONS
{
    . = 0x100;
    .com : {
        KEEP(*(.entry))
        ASSERT(ABSOLUTE(comEntry) == 0x100, "the entry must be the first byte of the program");
        *(.text.door)
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.hookdata)
        /* The door's file also holds the viewer's EXEC door, which names the viewer's save area for
           SS and SP and its parameter block. The helper never runs a program; these names get a
           scratch area of the helper's own so that the shared door links unchanged. */
        savedStackSegment = .;
        . += 2;
        savedStackPointer = .;
        . += 2;
        execParameterBlock = .;
        . += 14;
    }
    /* The stack starts at the top of the segment; keep the program well clear of it. */
    ASSERT(. <= 0x8000, "LTHELPER.COM must stay below 32 KiB")

    /* The resident keyboard hook runs on a stack of its own just above the program (memory DOS gives
       a .COM program, not bytes of the file); LTHELPER HOOK keeps the paragraphs up to residentEnd. */
    hookStackTop = ALIGN(. + 0x400, 16);
    residentEnd = hookStackTop;

    .got : { *(.got) *(.got.plt) *(.igot.plt) *(.iplt) }
    ASSERT(SIZEOF(.got) == 0, "the helper must not need a global offset table")

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.rel.*) *(.eh_frame) *(.eh_frame_hdr) *(.group)
    }
    .symtab 0 : { *(.symtab) }
    .strtab 0 : { *(.strtab) }
    .shstrtab 0 : { *(.shstrtab) }
}
