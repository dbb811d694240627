/* The fixed part of every executable: one flat block from 0100h of the program's segment, laid out
   as image/layout.h gives it (record_offsets writes its addresses into record_addresses.ld). The build runs ld with --orphan-handling=error, so a section this
   script does not place (constructors, say) stops the link: nothing runs before the start-up.
   Static storage (.data, .bss) is part of the block, after the record, so its bytes are in the file:
   DOS does not zero memory. The core keeps there only scratch state that is set before it is read. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(entryStub)

/* imageOriginAddress, bannerAddress, recordAddress and recordEndAddress, from image/layout.h. */
INCLUDE record_addresses.ld

SECTIONS
{
    . = imageOriginAddress;
    /* The x86 needs no alignment, and every padding byte would be a byte less for the document. */
    .fixed : SUBALIGN(1) {
        KEEP(*(.entry))
        ASSERT(ABSOLUTE(.) == bannerAddress, "the entry stub must end where the banner starts");
        KEEP(*(.banner))
        ASSERT(ABSOLUTE(.) == recordAddress, "the banner must end where the record starts");
        KEEP(*(.imagedata))
        ASSERT(ABSOLUTE(imageData) == recordAddress, "the record must start right after the banner");
        ASSERT(ABSOLUTE(.) == recordEndAddress, "the record must end where image/layout.h ends it");
        *(.data .data.* .bss .bss.*)
        *(.text.enter)
        *(.text.exec)
        *(.text .text.*)
        *(.rodata .rodata.*)
        documentStartSymbol = .;
    }
    ASSERT(documentStartSymbol < 0xF000, "the fixed part leaves no room for a document")

    /* Tables the linker makes on its own; a static link of code that takes no addresses at run time
       leaves them empty, and they must stay so. */
    .got : { *(.got) *(.got.plt) *(.igot.plt) *(.iplt) }
    ASSERT(SIZEOF(.got) == 0, "the fixed part must not need a global offset table")

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.rel.*) *(.eh_frame) *(.eh_frame_hdr) *(.group)
    }
    .symtab 0 : { *(.symtab) }
    .strtab 0 : { *(.strtab) }
    .shstrtab 0 : { *(.shstrtab) }
}
