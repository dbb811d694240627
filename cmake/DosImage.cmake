# The DOS fixed part: the core and platform/dos compiled with g++ -m16, linked by our script at
# 0100h and flattened to the bytes every executable starts with.
#
# The -m16 code is g++'s: another host compiler (clang, for the fuzz build) gets the fixed part from
# a sub-build of this same tree with gcc and g++ that makes nothing else (LECTERN_FIXED_PART_ONLY),
# so the fuzz build embeds the very bytes the main build does and stays in step with the sources.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    include(ExternalProject)
    set(LECTERN_FIXED_PART_BUILD_DIR ${CMAKE_BINARY_DIR}/fixed-part-gcc)
    set(LECTERN_FIXED_PART ${LECTERN_FIXED_PART_BUILD_DIR}/fixed_part.bin)
    set(LECTERN_EXTENDED_FIXED_PART ${LECTERN_FIXED_PART_BUILD_DIR}/extended_fixed_part.bin)
    ExternalProject_Add(lectern_fixed_part_gcc
        SOURCE_DIR ${CMAKE_SOURCE_DIR}
        BINARY_DIR ${LECTERN_FIXED_PART_BUILD_DIR}
        CMAKE_GENERATOR Ninja
        CMAKE_ARGS -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
                   -DLECTERN_FIXED_PART_ONLY=ON
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target lectern_fixed_part
        BUILD_ALWAYS TRUE
        BUILD_BYPRODUCTS ${LECTERN_FIXED_PART} ${LECTERN_EXTENDED_FIXED_PART}
        INSTALL_COMMAND "")
    add_custom_target(lectern_fixed_part ALL DEPENDS lectern_fixed_part_gcc)
    return()
endif()

# -g0 and -fno-sanitize=all come after the build type's and LECTERN_SANITIZE's flags: debug sections
# are orphans to the linker script, and sanitizer calls have no runtime in DOS.
set(LECTERN_DOS_FLAGS
    -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables
    -fno-stack-protector -nostdlib -mregparm=3 -fomit-frame-pointer -fno-threadsafe-statics
    -fno-delete-null-pointer-checks -fno-strict-aliasing -ffunction-sections -fno-jump-tables
    -fno-builtin --param=min-pagesize=0 -g0 -fno-sanitize=all)

# The fixed part is compiled and linked as one unit (LTO through the g++ driver), and every option here
# was kept because it measured smaller on the whole fixed part, at least 8 bytes each: a byte of code
# is a byte less for the document. -mtune=i486 picks shorter forms than tuning for the 386 (-march=i386
# still allows only 386 instructions); -mrtd has the callee pop its stack arguments (one "ret $n"
# instead of an adjustment after every call); -fcall-used-esi makes ESI a scratch register, saved by
# the callers that need it rather than by every function that uses it. These two are safe because the
# whole fixed part is compiled with them: the assembly routines take register arguments only, the
# exec door saves every register, and the entry stub keeps nothing in a register across its call.
set(LECTERN_FIXED_PART_FLAGS
    -Oz -flto -mtune=i486 -freg-struct-return -mpreferred-stack-boundary=2 -fno-expensive-optimizations -mrtd
    -fcall-used-esi -fno-tree-sra -fno-tree-slsr -fno-tree-reassoc -fno-ipa-modref -fno-ipa-reference)

# image_record.S places the banner and the record's stored values at the widths and offsets that
# image/layout.h gives, and fixed_part.ld checks the addresses it gives; a small host tool writes them
# out for both.
add_executable(lectern_record_offsets src/platform/dos/record_offsets.cpp)
target_include_directories(lectern_record_offsets PRIVATE src)
set(LECTERN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(LECTERN_RECORD_OFFSETS ${LECTERN_GENERATED_DIR}/record_offsets.inc)
set(LECTERN_RECORD_ADDRESSES ${LECTERN_GENERATED_DIR}/record_addresses.ld)
add_custom_command(
    OUTPUT ${LECTERN_RECORD_OFFSETS} ${LECTERN_RECORD_ADDRESSES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LECTERN_GENERATED_DIR}
    COMMAND lectern_record_offsets ${LECTERN_RECORD_OFFSETS} ${LECTERN_RECORD_ADDRESSES}
    DEPENDS lectern_record_offsets
    VERBATIM)
set_source_files_properties(src/platform/dos/image_record.S PROPERTIES OBJECT_DEPENDS ${LECTERN_RECORD_OFFSETS})

set(LECTERN_DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/src/platform/dos/fixed_part.ld)

# One fixed part for each layout: the standard one, and the one of the extended layout, whose core
# reads the document in chunks (LECTERN_EXTENDED_LAYOUT, seen only by platform/dos). The builder picks.
function(lectern_add_fixed_part target name)
    set(objects ${target}_objects)
    add_library(${objects} OBJECT
        ${LECTERN_CORE_SOURCES}
        src/platform/dos/entry.S
        src/platform/dos/exec_door.S
        src/platform/dos/image_record.S
        src/platform/dos/services.cpp
        src/platform/dos/key_dispatch.cpp
        src/platform/dos/runtime.cpp
    )
    target_sources(${objects} PRIVATE ${LECTERN_RECORD_OFFSETS})
    target_include_directories(${objects} PRIVATE src src/platform/dos/include ${LECTERN_GENERATED_DIR})
    target_compile_options(${objects} PRIVATE ${LECTERN_DOS_FLAGS} ${LECTERN_FIXED_PART_FLAGS}
        $<$<COMPILE_LANGUAGE:CXX>:${LECTERN_CORE_WARNINGS}>)
    target_compile_definitions(${objects} PRIVATE LECTERN_VERSION="${PROJECT_VERSION}" ${ARGN})

    set(elf ${CMAKE_BINARY_DIR}/${name}.elf)
    set(binary ${CMAKE_BINARY_DIR}/${name}.bin)
    add_custom_command(
        OUTPUT ${binary} ${elf}
        COMMAND ${CMAKE_CXX_COMPILER} ${LECTERN_DOS_FLAGS} ${LECTERN_FIXED_PART_FLAGS} -static -no-pie
                -Wl,--build-id=none -Wl,--no-warn-rwx-segments -Wl,-L,${LECTERN_GENERATED_DIR} -Wl,-T,${LECTERN_DOS_LINKER_SCRIPT}
                -Wl,--orphan-handling=error
                -Wl,--gc-sections -Wl,-e,entryStub -o ${elf} $<TARGET_OBJECTS:${objects}>
        COMMAND ${CMAKE_OBJCOPY} -O binary -j .fixed ${elf} ${binary}
        COMMAND ${CMAKE_COMMAND} -DFIXED_PART=${binary} -DNAME=${name} -P ${CMAKE_SOURCE_DIR}/cmake/PrintSize.cmake
        DEPENDS ${objects} $<TARGET_OBJECTS:${objects}> ${LECTERN_DOS_LINKER_SCRIPT} ${LECTERN_RECORD_ADDRESSES}
        COMMAND_EXPAND_LISTS
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${binary})
endfunction()

set(LECTERN_FIXED_PART ${CMAKE_BINARY_DIR}/fixed_part.bin)
set(LECTERN_FIXED_PART_ELF ${CMAKE_BINARY_DIR}/fixed_part.elf)
set(LECTERN_EXTENDED_FIXED_PART ${CMAKE_BINARY_DIR}/extended_fixed_part.bin)
set(LECTERN_EXTENDED_FIXED_PART_ELF ${CMAKE_BINARY_DIR}/extended_fixed_part.elf)
lectern_add_fixed_part(lectern_standard_fixed_part fixed_part)
lectern_add_fixed_part(lectern_extended_fixed_part extended_fixed_part LECTERN_EXTENDED_LAYOUT=1)
add_custom_target(lectern_fixed_part ALL DEPENDS lectern_standard_fixed_part lectern_extended_fixed_part)
